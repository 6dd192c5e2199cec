// A running game answers every ask from its own sessions: through the start, a scene played to its
// result, a store purchase and a visit of a neighbour's garden and home again, no floor makes a
// standalone session and no ask finds no open session holding what it asks for.
#include "foundation/FloorSession.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tessaly::test {
namespace {

class OneGame : public GameSessionFixture {
protected:
    // Taken before the fixture boots the client, so the boot counts too.
    const NoGameCounts before = noGameCounts();

    void expectNothingOutsideTheGame(const char* after)
    {
        SCOPED_TRACE(after);
        const NoGameCounts now = noGameCounts();
        EXPECT_EQ(now.standaloneSessions - before.standaloneSessions, 0) << "standalone sessions opened";
        EXPECT_EQ(now.asksWithoutGame - before.asksWithoutGame, 0)
            << "asks with no open game, the last " << (now.lastAsked ? now.lastAsked : "");
    }
};

TEST_F(OneGame, TheStartASceneAPurchaseAndAVisitAskNothingOutsideTheGame)
{
    const auto play = [this](const char* lines) {
        const ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    };
    const auto gold = [this] { return session().context().state("store")["store"]["gold"].asInt(); };
    ASSERT_NO_FATAL_FAILURE(play(R"(start
wait notification system_ready
close-start-popups
advance 2
play-scene 1001
dialogue close within 20
scene-wait playing
advance 1.5
tap-listed all every 1
advance 3
expect view id:FinalScorePanel
tap id:returnToGardenButton
dialogue close within 20
scene-wait garden within 10
tap id:topHud.goldButton
wait state store.panel.rowCount 6 within 5
)"));
    const std::int64_t goldBefore = gold();
    ASSERT_NO_FATAL_FAILURE(play(R"(store next purchased
store buy 1
advance 3
tap id:closeButton
advance 1
)"));
    EXPECT_GT(gold(), goldBefore) << "the purchase is credited";
    ASSERT_NO_FATAL_FAILURE(play(R"(visit 10002
wait state visit.ownership 60002 within 20
advance 0.5
tap visitReward.ok
advance 0.5
visit home
wait state visit.ownership 60001 within 20
advance 1
)"));
    expectNothingOutsideTheGame("the game");
    endSession();
    expectNothingOutsideTheGame("the game's end");
}

} // namespace
} // namespace tessaly::test
