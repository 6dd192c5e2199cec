// The unlock pipeline as the game builds it, against the local server with a second reply set:
// the player just below a mission's reputation and two constructions running, one of them a
// crystal building. The reminder is scheduled for the longest one, and finishing everything for
// gold sends only the ordinary building and shows it built.

#include "app/links/GardenWorld.h"
#include "app/links/HOGGardenLink.h"
#include "foundation/NotificationCenter.h"
#include "garden/world/BuildingGamePlayController.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "support/GameRootFixture.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaly::test {
namespace {

constexpr std::int64_t kServerTime = 1300001000;

class SceneUnlockServerTests : public GameRootFixture {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.serverTime = kServerTime;
        return options;
    }
    void SetUp() override
    {
        GameRootFixture::SetUp();
        ASSERT_TRUE(server().writeReply("bootstrap.load", unlockBootstrap().dump()).ok());
    }

    // The demo player just below mission 1003 (40) with an ordinary building (mdid 11) and a
    // crystal building (mdid 12) under construction, each adding 10 reputation.
    static nlohmann::json unlockBootstrap()
    {
        std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
        auto reply = nlohmann::json::parse(in);
        auto& record = reply["dataVO"];
        record["user"]["reputation"] = "35";
        record["user"]["max_reputation"] = "35";
        record["user"]["real_cash"] = "50";
        record["unlocked_items"].push_back(
            { { "$class", "UserUnlockedItemsVO" }, { "item_type", 2 }, { "item_id", 1002 } });
        nlohmann::json pavilion;
        for (const auto& definition : record["decoration_definitions"])
            if (definition["did"] == "1201")
                pavilion = definition;
        for (const auto& [did, crystal] : { std::pair { "1298", false }, std::pair { "1299", true } }) {
            auto definition = pavilion;
            definition["did"] = did;
            definition["build_time"] = "3600";
            definition["reputation"] = "10";
            definition["is_crystal_building"] = crystal;
            record["decoration_definitions"].push_back(definition);
        }
        auto placed = record["museum_decorations"][0];
        for (const auto& [mdid, did, x] : { std::tuple { 11, "1298", "6" }, std::tuple { 12, "1299", "8" } }) {
            placed["mdid"] = mdid;
            placed["did"] = did;
            placed["loc_x"] = x;
            placed["loc_y"] = "8";
            placed["cur_stage"] = "0";
            placed["created_time"] = std::to_string(kServerTime - 100);
            record["museum_decorations"].push_back(placed);
        }
        return reply;
    }

    void launch() { GameRootFixture::launch(true); } // the world holds the buildings
    // The running ones among the world's buildings, as (mdid, state).
    static std::vector<std::pair<int, int>> sites()
    {
        std::vector<std::pair<int, int>> list;
        for (const auto& c : HOGGardenLink().constructions())
            if (c.mdid == 11 || c.mdid == 12)
                list.push_back({ c.mdid, c.activeState });
        return list;
    }

    static std::shared_ptr<BuildingGamePlayController> building(int mdid)
    {
        World* world = GardenWorld::shared();
        if (!world)
            return nullptr;
        for (const auto& b : world->buildingControllers()) {
            auto record = std::dynamic_pointer_cast<MuseumDecorationVO>(b->simulationData());
            if (record && record->mdid == mdid)
                return std::dynamic_pointer_cast<BuildingGamePlayController>(b->gamePlayController());
        }
        return nullptr;
    }
};

TEST_F(SceneUnlockServerTests, TheReminderAndTheFinishAllPurchaseWorkOnTheWorldsConstructions)
{
    launch();
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    // Two game-play ticks: the timers know their time left.
    runUntil([] { return false; }, 0.2);
    for (int i = 0; i < 50; ++i)
        advance(0.05);
    ASSERT_EQ(sites(), (std::vector<std::pair<int, int>> { { 11, 0 }, { 12, 0 } }));

    auto manager = HOGManager::sharedInstance();
    const double now = loop().now();
    manager->initiateSceneUnlockLocalNotification();
    const auto& scheduled = Application::shared().scheduledLocalNotifications();
    ASSERT_FALSE(scheduled.empty());
    const LocalNotification& reminder = scheduled.back();
    EXPECT_EQ(reminder.alertBody, HOGManager::kUnlockAlert);
    EXPECT_EQ(reminder.userInfo["event_type"], Value(HOGManager::kUnlockEventType));
    EXPECT_GT(reminder.fireDate, now + 3000);
    EXPECT_LE(reminder.fireDate, now + 3500);

    auto controller = m_root->gameViewController();
    const std::size_t queued = controller->gameplayQueueSize();
    int activated = 0;
    auto token = NotificationCenter::defaultCenter().observe(
        ViewManager::kActivateIsoLayer, manager.get(), [&](const Notification&) { ++activated; });
    manager->sendFinishAllConstruction();
    ASSERT_TRUE(runUntil([&] { return activated > 0; })) << server().serverOutput();
    auto calls = server().requestsFor("museum.upgradeDecoration");
    ASSERT_TRUE(calls.ok());
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ((*calls)[0]["arguments"], nlohmann::json::parse(R"([["11"], true])"));
    EXPECT_EQ(sites(), (std::vector<std::pair<int, int>> { { 11, 1 }, { 12, 0 } }));
    // The finished one is at stage 1, shows its built art, left the game-play loop and shows no
    // tap-to-finish.
    auto finished = building(11);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(
        std::dynamic_pointer_cast<MuseumDecorationVO>(finished->buildingController()->simulationData())->cur_stage, 1);
    EXPECT_TRUE(finished->isOriginalShowed());
    EXPECT_FALSE(finished->isTapToFinishVisible());
    EXPECT_EQ(controller->gameplayQueueSize(), queued - 1);
    EXPECT_TRUE(exits.empty());
}

} // namespace
} // namespace tessaly::test
