// When the energy offer opens by itself, by a finger's steps on the demo content: once at the
// first close of the social popup with less than 10 energy (the launch flow closes the newspaper
// into the social popup), and when the player comes back from a scene with less than half of the
// maximum. Nowhere else: a launch with 5 energy shows it only after the social popup's "done".
#include "shell/ViewManager.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace tessaly::test {
namespace {

constexpr const char* kOffer = "NotEnoughEnergyPopUp";

class EnergyOffer : public GameSessionFixture {
protected:
    void playerWithEnergy(int energy)
    {
        std::filesystem::create_directories(server().contentFolder() / "players");
        std::ofstream(server().contentFolder() / "players" / "energy.json")
            << R"({"user": {"energy": ")" << energy << R"("}})";
        play("server player energy\n");
    }

    void play(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }

    static bool offered()
    {
        auto views = ViewManager::sharedInstance();
        const auto open = views->openPopupNames();
        const auto& queued = views->queuedPopups();
        return std::find(open.begin(), open.end(), kOffer) != open.end() || views->activeQueuedPopupName() == kOffer
            || std::find(queued.begin(), queued.end(), kOffer) != queued.end();
    }

    // Scene 1001 played to its end and the way back to the garden, as the player's finger goes.
    void playASceneAndComeBack()
    {
        play("select-panel 101\nadvance 1\ntap id:tilePlay-1001\nadvance 0.5\ndialogue close within 20\n"
             "scene-wait playing within 10\nadvance 1.5\ntap-listed all every 1\nadvance 3\n"
             "expect view id:FinalScorePanel\nadvance 3\ntap id:returnToGardenButton\nadvance 3\ndialogue next\n"
             "advance 1\ndialogue done\nadvance 2\nledger back\n");
    }
};

TEST_F(EnergyOffer, ALaunchWithFiveOffersEnergyOnlyWhenTheSocialPopupIsDone)
{
    playerWithEnergy(5);
    play("start\nwait notification system_ready\nadvance 4\n");
    EXPECT_FALSE(offered()) << "not at the launch";
    play("tap id:newspaper.done\nadvance 3\nexpect view id:socialDone\n");
    EXPECT_FALSE(offered()) << "not over the social popup";
    play("tap id:socialDone\nadvance 2\n");
    EXPECT_TRUE(offered()) << "the first close of the social popup with less than 10";
}

// Cost 5: 20 leaves 15 of 26 (no offer), 15 leaves 10 (the offer waits in the queue).
TEST_F(EnergyOffer, ComingBackFromASceneAtHalfTheMaximumOrMoreOffersNothing)
{
    playerWithEnergy(20);
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    playASceneAndComeBack();
    EXPECT_FALSE(offered());
}

TEST_F(EnergyOffer, ComingBackFromASceneBelowHalfTheMaximumOffersEnergy)
{
    playerWithEnergy(15);
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    playASceneAndComeBack();
    EXPECT_TRUE(offered());
}

} // namespace
} // namespace tessaly::test
