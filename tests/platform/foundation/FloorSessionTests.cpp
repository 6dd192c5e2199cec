// The shape the floor sessions share: which session answers, what answers with none open, and
// the order a part is let go in.
#include "foundation/BuildInfo.h"
#include "foundation/FloorSession.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tessaly {
namespace {

// A floor holding one numbered part; a game's session, or one with its parts only.
class Floor : public FloorSession<Floor> {
public:
    explicit Floor(int held, bool game = true)
        : held(held)
    {
        join(game ? Joins::AsTheGame : Joins::WithItsPartsOnly);
    }
    ~Floor() { leave(); }

    static Floor* holder(int part)
    {
        return holding([part](const Floor& floor) { return floor.held == part; });
    }
    using FloorSession::letGo;

    int held = 0;

private:
    friend FloorSession;
    Floor() = default;
};

// A floor whose bare session only the counting test makes.
class CountedFloor : public FloorSession<CountedFloor> {
public:
    CountedFloor(int) { join(); }
    ~CountedFloor() { leave(); }

private:
    friend FloorSession;
    CountedFloor() = default;
};

// A floor that keeps no bare session.
class ClosedFloor : public FloorSession<ClosedFloor, WithoutGame::Nothing> {
public:
    ClosedFloor() { join(); }
    ~ClosedFloor() { leave(); }
};

TEST(FloorSession, TheGamesInnermostSessionIsCurrentAndEachPartComesFromTheInnermostHoldingIt)
{
    Floor& bare = Floor::current();
    EXPECT_EQ(&Floor::current(), &bare) << "one bare session, kept";
    EXPECT_EQ(Floor::holder(1), &bare);

    std::optional<Floor> game(std::in_place, 1);
    std::optional<Floor> test(std::in_place, 2, false);
    const struct {
        const char* asked;
        Floor* answered;
        Floor* expected;
    } cases[] = {
        { "current", &Floor::current(), &*game },
        { "part 1", Floor::holder(1), &*game },
        { "part 2", Floor::holder(2), &*test },
        { "a part nobody holds", Floor::holder(3), &bare },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(c.answered, c.expected);
    }
    test.reset();
    EXPECT_EQ(Floor::holder(2), &bare);
    game.reset();
    EXPECT_EQ(&Floor::current(), &bare);
}

TEST(FloorSession, EachBareSessionMadeAndEachAskWithNoGameIsCounted)
{
    const NoGameCounts before = noGameCounts();
    const auto since = [&before] {
        const NoGameCounts now = noGameCounts();
        return std::pair(now.bareSessions - before.bareSessions, now.asksWithoutGame - before.asksWithoutGame);
    };
    {
        CountedFloor game(1);
        CountedFloor::current();
        EXPECT_EQ(since(), std::pair(0L, 0L)) << "an open game answers";
    }
    CountedFloor::current();
    EXPECT_EQ(since(), std::pair(1L, 1L)) << "the first ask without a game makes the bare session";
    CountedFloor::current();
    EXPECT_EQ(since(), std::pair(1L, 2L)) << "the bare session is made once, each ask counts";
    EXPECT_NE(std::string(noGameCounts().lastAsked).find("CountedFloor"), std::string::npos);
}

TEST(FloorSession, APartIsEmptyBeforeItsObjectGoes)
{
    struct Leaving {
        std::shared_ptr<Leaving>* slot;
        bool* slotWasEmpty;
        ~Leaving() { *slotWasEmpty = *slot == nullptr; }
    };
    for (bool withThen : { false, true }) {
        SCOPED_TRACE(withThen ? "with a last step" : "plain");
        std::shared_ptr<Leaving> slot;
        bool slotWasEmpty = false;
        bool lastStepSawIt = false;
        slot = std::make_shared<Leaving>(Leaving { &slot, &slotWasEmpty });
        if (withThen)
            Floor::letGo(slot, [&](Leaving&) { lastStepSawIt = slot == nullptr; });
        else
            Floor::letGo(slot);
        EXPECT_EQ(slot, nullptr);
        EXPECT_TRUE(slotWasEmpty);
        EXPECT_EQ(lastStepSawIt, withThen);
    }
}

TEST(FloorSession, WithoutABareSessionAnAskWithNoGameIsAnErrorAndAnswersNothing)
{
    {
        ClosedFloor game;
        EXPECT_EQ(ClosedFloor::open(), &game);
    }
    if (isDeveloperBuild()) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(ClosedFloor::open(), "no game is open");
    } else {
        test::ConsoleCapture console;
        EXPECT_EQ(ClosedFloor::open(), nullptr);
        EXPECT_TRUE(console.contains(LogLevel::Error, "no game is open"));
    }
}

} // namespace
} // namespace tessaly
