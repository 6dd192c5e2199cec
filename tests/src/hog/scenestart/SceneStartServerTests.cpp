// The whole client's start-up through the scene coordinator's loads against the local server:
// the phases send each load once in their order and reach the ready garden; a failed load ends the
// start-up with one loading-failed popup whatever the error's action; hostile replies are read
// without a crash.

#include "hog/scene/HOGManager.h"
#include "server/missions/HOGModel.h"
#include "support/GameRootFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly::test {
namespace {

class SceneStartServerTests : public GameRootFixture {
protected:
    void launch() { GameRootFixture::launch(false); }

    std::vector<std::string> commandsAmong(const std::vector<std::string>& wanted)
    {
        std::vector<std::string> sent;
        for (const auto& command : commandsSent())
            if (std::find(wanted.begin(), wanted.end(), command) != wanted.end())
                sent.push_back(command);
        return sent;
    }
};

const std::vector<std::string> kCoordinatorCommands
    = { "bootstrap.load", "museum.get_decorations", "stories.get_stories", "requests.get", "user.getABTestValues" };

TEST_F(SceneStartServerTests, ThePhasesRunTheCoordinatorsLoadsOnceEachAfterTheBootstrapToTheReadyGarden)
{
    launch();
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    runUntil([] { return false; }, 0.3);
    // The bootstrap first; the loads that need only its answer go out together, each once.
    auto sent = commandsAmong(kCoordinatorCommands);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), kCoordinatorCommands.front());
    auto expected = kCoordinatorCommands;
    std::sort(sent.begin(), sent.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(readyPosts, 1);
    EXPECT_TRUE(exits.empty());
    // The scene view waits hidden in the scene layer; the demo A/B values allow no full-screen ad.
    auto manager = HOGManager::sharedInstance();
    EXPECT_NE(manager->hogRootView(), nullptr);
    EXPECT_EQ(manager->bm(), nullptr);
}

TEST_F(SceneStartServerTests, AFailedLoadEndsTheStartUpWithOneLoadingFailedPopupWhateverTheErrorsAction)
{
    for (const std::string action : { "notify", "ignore", "restart" }) {
        for (const std::string& command : kCoordinatorCommands) {
            // The game starts without its A/B values (below).
            if (command == "user.getABTestValues")
                continue;
            SCOPED_TRACE(command + " " + action);
            ASSERT_TRUE(server().clearFaults().ok());
            ASSERT_TRUE(
                server()
                    .addFault({ { "kind", "errorVO" }, { "command", command }, { "action", action }, { "code", 501 } })
                    .ok());
            exits.clear();
            readyPosts = 0;
            launch();
            ASSERT_TRUE(runUntil([&] { return !exits.empty(); }, 10)) << "the start-up waits behind the error";
            runUntil([] { return false; }, 0.2);
            EXPECT_EQ(exits, std::vector<int> { ProcessExit::statusFor(FatalCause::LoadingFailed) });
            EXPECT_EQ(readyPosts, 0);
            m_root.reset();
        }
    }
}

TEST_F(SceneStartServerTests, AFailedABLoadLetsTheGameStartWithoutAds)
{
    for (const std::string action : { "notify", "ignore", "restart" }) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(server().clearFaults().ok());
        ASSERT_TRUE(server()
                        .addFault({ { "kind", "errorVO" }, { "command", "user.getABTestValues" }, { "action", action },
                            { "code", 501 } })
                        .ok());
        exits.clear();
        readyPosts = 0;
        launch();
        ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
        EXPECT_TRUE(exits.empty());
        EXPECT_EQ(HOGManager::sharedInstance()->bm(), nullptr);
        m_root.reset();
    }
}

TEST_F(SceneStartServerTests, HostileRepliesAreReadWithoutACrash)
{
    // Chapters with an empty mission list and missions whose reputation is missing or not a
    // number; A/B values without the ad switch.
    ASSERT_TRUE(server()
                    .writeReply("stories.get_stories",
                        R"({"dataVO": {"$class": "StoriesVO", "stories": [
                          {"$class": "StoryVO", "stid": 1, "disposition": 1, "missions": []},
                          {"$class": "StoryVO", "stid": 2, "disposition": 1, "missions": [
                            {"$class": "MissionVO", "mid": "7"},
                            {"$class": "MissionVO", "mid": "8", "reputation": "lots"},
                            {"$class": "MissionVO", "reputation": 5}]}]}})")
                    .ok());
    ASSERT_TRUE(
        server()
            .writeReply("user.getABTestValues", R"({"payload": {"$class": "ABTestVO", "interstitial_frequency": "3"}})")
            .ok());
    launch();
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    EXPECT_TRUE(exits.empty());
    auto manager = HOGManager::sharedInstance();
    EXPECT_EQ(manager->bm(), nullptr);
    manager->newSceneUnlockCheckWith(0, 100, false);
    manager->newSceneUnlockCheckWith(0, 100, true);
    manager->initiateSceneUnlockLocalNotification();
}

} // namespace
} // namespace tessaly::test
