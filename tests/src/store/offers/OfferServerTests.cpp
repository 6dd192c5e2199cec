#include "support/GameSession.h"

#include "app/GameViewController.h"
#include "app/links/GardenConstructionHost.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "store/TimeCrystalToolTip.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class OfferServerSession : public GameSessionFixture {
protected:
    // The "offers" member of each state line the script printed.
    std::vector<Json> offerStates() const
    {
        std::vector<Json> states;
        std::istringstream lines(m_output);
        for (std::string line; std::getline(lines, line);) {
            Json parsed = Json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("offers"))
                states.push_back(parsed["offers"]);
        }
        return states;
    }
    std::string m_output;
};

// The demo player (50 gold, 3 crystals; the traditional edition) opens the crystal popup from the crystal counter,
// which offers crystals for sale under a buying title, buys the first tier (5 crystals for 8 gold) and the third (15
// for 24 gold, paid in gold like the others), then the time-crystal chapter (3 crystals) from its offer page: the
// client and the server agree on gold, silver, crystals and the chapter with its missions unlocked.
TEST_F(OfferServerSession, CrystalsAreBoughtAndPayForTheCrystalChapter)
{
    const char* script = R"(start
wait notification system_ready
close-start-popups
advance 2
tap id:topHud.timeCrystalButton
wait view id:NeedMoreCrystalPopup within 2
state offers
offers tier 1
wait state offers.crystals 8 within 5
state offers
offers tier 3
wait state offers.crystals 23 within 5
state offers
tap id:closeButton
advance 1
select-panel 105
advance 1
state offers
offers buy
wait view id:ChapterUnlockedPopup within 5
state offers
server-calls shop.buyItems
)";
    auto outcome = session().runScript(script);
    m_output = session().output();
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << m_output;
    const auto states = offerStates();
    std::vector<Json> buys;
    std::istringstream lines(m_output);
    for (std::string line; std::getline(lines, line);) {
        Json parsed = Json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.contains("command"))
            buys.push_back(parsed["arguments"]);
    }
    ASSERT_EQ(buys.size(), 3u) << m_output;
    EXPECT_EQ(buys[0], Json({ "3", "51", "1", "-1", "-1", "store", "" }));
    EXPECT_EQ(buys[1], Json({ "3", "53", "1", "-1", "-1", "store", "" }));
    EXPECT_EQ(buys[2], Json({ "10", "105", "1", "-1", "-1", "crystal_story", "" }));
    ASSERT_EQ(states.size(), 5u) << m_output;
    EXPECT_EQ(states[0]["crystals"], 3);
    EXPECT_EQ(states[0]["gold"], 50);
    ASSERT_EQ(states[0]["needMore"]["tiers"].size(), 3u) << states[0];
    // The tiers in the edition's words from the text store.
    EXPECT_EQ(states[0]["needMore"]["tiers"][0]["title"], "5個水晶 售價8");
    for (const auto& tier : states[0]["needMore"]["tiers"])
        EXPECT_EQ(tier["icon"], "icon_gold.png") << tier;
    EXPECT_EQ(states[0]["needMore"]["tiers"][2]["title"], "15個水晶 售價24");
    EXPECT_EQ(states[0]["needMore"]["labels"][0], "購買時光水晶");
    EXPECT_EQ(states[1]["gold"], 42);
    EXPECT_EQ(states[1]["needMore"]["busy"], false);
    EXPECT_EQ(states[2]["gold"], 18);
    EXPECT_EQ(states[2]["silver"], states[0]["silver"]);
    // The offer page: the title split at "%%", the countdown running.
    const Json& offer = states[3]["chapterOffer"];
    EXPECT_EQ(offer["stid"], 105) << states[3];
    EXPECT_EQ(offer["crystal"], true);
    EXPECT_EQ(offer["title"], "時光水晶章節");
    EXPECT_EQ(offer["subtitle"], "限時開放");
    EXPECT_EQ(offer["price"], "3水晶解鎖");
    EXPECT_EQ(offer["counting"], true);
    EXPECT_EQ(offer["scenes"].size(), 2u);
    EXPECT_EQ(offer["scenePictures"], 2) << "a chapter of two scenes shows no empty third frame";
    EXPECT_EQ(states[4]["crystals"], 20);
    EXPECT_EQ(states[4]["unlockedPopup"]["stid"], 105);
    EXPECT_NE(std::find(states[4]["unlockedOfferChapters"].begin(), states[4]["unlockedOfferChapters"].end(), 105),
        states[4]["unlockedOfferChapters"].end())
        << states[4];

    auto player = session().server().playerState();
    ASSERT_TRUE(player) << player.error();
    EXPECT_EQ((*player)["user"]["real_cash"], "18") << player->dump();
    int crystals = -1;
    for (const auto& holding : (*player)["nonplaceables_inventory"])
        if (holding["kind"] == 11)
            crystals = holding["count"].is_number() ? holding["count"].get<int>()
                                                    : std::stoi(holding["count"].get<std::string>());
    EXPECT_EQ(crystals, 20);
    std::vector<std::pair<int, int>> unlocked;
    for (const auto& item : (*player)["unlocked_items"])
        unlocked.emplace_back(item["item_type"].get<int>(), item["item_id"].get<int>());
    for (const auto& wanted : { std::pair { 3, 105 }, std::pair { 2, 1301 }, std::pair { 2, 1302 } })
        EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), wanted), unlocked.end()) << wanted.second;
}

// The crystal tooltip through the game's own construction host: it hangs over the pavilion in the
// garden layer, a tap opens the pavilion's upgrade popup, and hiding it lets it go.
TEST_F(OfferServerSession, TheCrystalTooltipOpensTheBuildingsUpgrade)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto controller = GameViewController::sharedInstance();
    World* world = controller->collaborators().world;
    GardenConstructionHost* host = controller->constructionHost();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(host, nullptr);
    BuildingController* pavilion = nullptr;
    for (const auto& building : world->buildingControllers()) {
        auto record = std::dynamic_pointer_cast<MuseumDecorationVO>(building->simulationData());
        if (record && record->didText() == "1201")
            pavilion = building.get();
    }
    ASSERT_NE(pavilion, nullptr);
    host->showTimeCrystalToolTip(pavilion->getView());
    TimeCrystalToolTip* tip = host->crystalTipOver(pavilion);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->view()->superview(), host->isoLayer());
    const Rect frame = tip->view()->frame();
    EXPECT_FLOAT_EQ(frame.origin.x + frame.size.width / 2, pavilion->getView()->getPopoverAnchorX());
    EXPECT_FLOAT_EQ(frame.origin.y + frame.size.height, pavilion->getView()->getPopoverAnchorY());
    tip->tooltipPressed();
    ASSERT_TRUE(session().step("advance 1").ok());
    EXPECT_NE(ViewManager::sharedInstance()->getPopupIfOpen("UpgradeBuildingPopUp"), nullptr);
    host->hideTimeCrystalToolTip(pavilion->getView());
    EXPECT_EQ(host->crystalTipOver(pavilion), nullptr);
}

} // namespace
} // namespace tessaly::test
