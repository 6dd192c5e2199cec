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

// A floor holding one numbered part; a game's session, one with its parts only, or a standalone
// one (part 0).
class Floor : public FloorSession<Floor> {
public:
    explicit Floor(int held, bool game = true)
        : held(held)
    {
        // Decides whether open() may answer with this session. One that joins with its parts only
        // is found through holder() alone.
        join(game ? Joins::AsTheGame : Joins::WithItsPartsOnly);
    }
    // Leaves while the object is still whole, since a destructor's body runs before its members
    // go.
    ~Floor() { leave(); }

    // A standalone session has held at 0 and so answers for every part, but only when no session
    // further in holds the part asked for.
    static Floor* holder(int part)
    {
        return holding([part](const Floor& floor) { return floor.held == part || floor.held == 0; });
    }
    using FloorSession::letGo;

    int held = 0;

private:
    // Lets the base class reach the private constructor, which standalone() needs to make a
    // session without a part.
    friend FloorSession;
    Floor() = default;
};

TEST(FloorSession, TheGamesInnermostSessionIsOpenAndEachPartComesFromTheInnermostHoldingIt)
{
    // The counts run on for the whole process, so only differences from here mean anything.
    const NoGameCounts before = noGameCounts();
    std::unique_ptr<Floor> program = Floor::standalone();
    EXPECT_EQ(noGameCounts().standaloneSessions - before.standaloneSessions, 1);
    EXPECT_EQ(Floor::open(), program.get());

    // Built in place because sessions are compared by address, and optional so that reset() can
    // close each at a chosen moment.
    std::optional<Floor> game(std::in_place, 1);
    std::optional<Floor> test(std::in_place, 2, false);
    // The answers are taken while the table is built, with all three sessions open. test is the
    // innermost, yet open() passes over it because it did not join as the game.
    const struct {
        const char* asked;
        Floor* answered;
        Floor* expected;
    } cases[] = {
        { "open", Floor::open(), &*game },
        { "part 1", Floor::holder(1), &*game },
        { "part 2", Floor::holder(2), &*test },
        { "a part nobody else holds", Floor::holder(3), program.get() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(c.answered, c.expected);
    }
    test.reset();
    EXPECT_EQ(Floor::holder(2), program.get());
    game.reset();
    EXPECT_EQ(Floor::open(), program.get());
    EXPECT_EQ(noGameCounts().asksWithoutGame, before.asksWithoutGame) << "every ask found a session";
}

TEST(FloorSession, APartIsEmptyBeforeItsObjectGoes)
{
    struct Leaving {
        std::shared_ptr<Leaving>* slot;
        bool* slotWasEmpty;
        // Records, at the moment of death, whether the slot that held the object had already been
        // emptied.
        ~Leaving() { *slotWasEmpty = *slot == nullptr; }
    };
    for (bool withThen : { false, true }) {
        SCOPED_TRACE(withThen ? "with a last step" : "plain");
        std::shared_ptr<Leaving> slot;
        bool slotWasEmpty = false;
        bool lastStepSawIt = false;
        // The temporary's destructor writes the flag too, but at the end of this statement, when
        // the slot is already filled, so the flag is still false when letGo starts.
        slot = std::make_shared<Leaving>(Leaving { &slot, &slotWasEmpty });
        // The last step is given the object while it is still alive, with the slot already empty.
        if (withThen)
            Floor::letGo(slot, [&](Leaving&) { lastStepSawIt = slot == nullptr; });
        else
            Floor::letGo(slot);
        EXPECT_EQ(slot, nullptr);
        EXPECT_TRUE(slotWasEmpty);
        EXPECT_EQ(lastStepSawIt, withThen);
    }
}

TEST(FloorSession, AnAskWithNoSessionOpenIsCountedLoggedAndAnswersNothing)
{
    {
        Floor game(1);
        EXPECT_EQ(Floor::open(), &game);
    }
    {
        std::unique_ptr<Floor> program = Floor::standalone();
        EXPECT_EQ(Floor::open(), program.get());
    }
    if (isDeveloperBuild()) {
        // The ask ends the process in a developer build, so it runs in a child. This style starts
        // the test program anew for that child.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(Floor::open(), "no game is open");
    } else {
        const NoGameCounts before = noGameCounts();
        test::ConsoleCapture console;
        EXPECT_EQ(Floor::open(), nullptr);
        // With no session the function is not called and the answer is a zero of its return type.
        EXPECT_EQ(Floor::answer([](Floor& floor) { return floor.held; }), 0);
        EXPECT_TRUE(console.contains(LogLevel::Error, "no game is open"));
        // One for open() and one for answer().
        EXPECT_EQ(noGameCounts().asksWithoutGame - before.asksWithoutGame, 2);
        EXPECT_NE(std::string(noGameCounts().lastAsked).find("Floor"), std::string::npos);
    }
}

} // namespace
} // namespace tessaly
