// The whole client's start-up through the scene coordinator's loads against the local server:
// the phases send each load once in their order and reach the ready garden; a failed load ends the
// start-up with one loading-failed popup whatever the error's action; hostile replies are read
// without a crash.

#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "foundation/NotificationCenter.h"
#include "hog/scene/HOGManager.h"
#include "server/Backend/ProcessExit.h"
#include "server/Logger/TraceLog.h"
#include "server/missions/HOGModel.h"
#include "support/ConsoleCapture.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tessaly::test {
namespace {

class SceneStartServerTests : public DevServerFixture {
protected:
    void SetUp() override
    {
        DevServerFixture::SetUp();
        TraceLogInit(kTraceInfo, false, nullptr, 50, 3);
        m_previousHook = ProcessExit::setHook([this](int status) { exits.push_back(status); });
        Screen::main().configure({ 1024, 768 }, 1);
        m_window = std::make_shared<Window>(Screen::main().bounds());
    }
    void TearDown() override
    {
        m_root.reset();
        ProcessExit::setHook(m_previousHook);
        DevServerFixture::TearDown();
    }

    void launch()
    {
        GameRoot::Options options;
        options.device = ScreenKind::Pad;
        options.environmentURL = server().environmentUrl();
        options.home = m_home.root();
        options.withGL = false;
        options.autoDismissFatalPopups = true;
        options.backgroundWork = false;
        m_root = std::make_unique<GameRoot>(options);
        ASSERT_TRUE(m_root->prepare().ok());
        m_ready = NotificationCenter::defaultCenter().observe(
            GameViewController::kSystemReady, nullptr, [this](const Notification&) { ++readyPosts; });
        m_loaded = NotificationCenter::defaultCenter().observe(
            HOGManager::kInitialItemLoaded, nullptr, [this](const Notification&) { ++initialPosts; });
        m_root->launch(*m_window);
    }

    // Serves the network in start-up ticks of the game's clock until `done` (bounded in real time).
    bool runUntil(const std::function<bool()>& done, double seconds = 30)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            loop().runOnce(0.005);
            advance(0.05);
        }
        return true;
    }

    std::vector<std::string> commandsAmong(const std::vector<std::string>& wanted)
    {
        std::vector<std::string> sent;
        auto log = server().requestsTo("/amf");
        EXPECT_TRUE(log.ok());
        if (log.ok())
            for (const auto& entry : *log) {
                const auto command = entry.value("command", std::string());
                if (std::find(wanted.begin(), wanted.end(), command) != wanted.end())
                    sent.push_back(command);
            }
        return sent;
    }

    ConsoleCapture m_console;
    TempHome m_home;
    std::shared_ptr<Window> m_window;
    std::unique_ptr<GameRoot> m_root;
    ObserverToken m_ready, m_loaded;
    int readyPosts = 0;
    int initialPosts = 0;
    std::vector<int> exits;
    ProcessExit::Hook m_previousHook;
};

const std::vector<std::string> kCoordinatorCommands
    = { "bootstrap.load", "museum.get_decorations", "stories.get_stories", "requests.get", "user.getABTestValues" };

TEST_F(SceneStartServerTests, ThePhasesRunTheCoordinatorsLoadsOnceEachInOrderToTheReadyGarden)
{
    launch();
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(commandsAmong(kCoordinatorCommands), kCoordinatorCommands);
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
