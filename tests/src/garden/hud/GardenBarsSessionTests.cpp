#include "support/GameSession.h"

#include "app/links/GardenBars.h"
#include "foundation/DeviceInfo.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOTopHudController.h"
#include "quests/EnergyTooltipController.h"
#include "quests/ReputionTooltipController.h"
#include "quests/XPTooltipController.h"
#include "server/player/UserModel.h"
#include "shell/ViewManager.h"
#include "shell/effects/HudAnimatedBars.h"
#include "shell/popups/CustomPopoverController.h"
#include "shell/popups/GenericPopUp.h"
#include "social/FriendModel.h"
#include "ui/Label.h"
#include "window/Application.h"
#include "window/LocalNotification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class GardenBarsSession : public GameSessionFixture {
protected:
    // The "hud" member of the last state line printed.
    Json lastHudState()
    {
        Json last;
        std::istringstream lines(session().output());
        for (std::string line; std::getline(lines, line);) {
            auto parsed = Json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("hud"))
                last = parsed["hud"];
        }
        return last;
    }
    // The demo player with another garden name and energy: the second player record.
    Status useSecondPlayer()
    {
        std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
        Json bootstrap = Json::parse(in, nullptr, false);
        if (!bootstrap.is_object())
            return Status::failure("no demo bootstrap.load");
        Json& user = bootstrap["dataVO"]["user"];
        user["garden_name"] = "";
        user["energy"] = 3;
        user["max_energy"] = 26;
        user["time_elapsed_for_energy_regen"] = 250;
        return server().writeReply("bootstrap.load", bootstrap.dump());
    }
};

// The ready garden's bars show the bootstrap's player; a purchase moves the silver counter
// through the model's "ingameCash#" notification.
TEST_F(GardenBarsSession, TheReadyGardenShowsThePlayerAndFollowsAPurchase)
{
    auto outcome = session().runScript("start\n"
                                       "wait notification system_ready\nclose-start-popups\n"
                                       "advance 2\n"
                                       "state hud\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    const Json hud = lastHudState();
    EXPECT_EQ(hud["top"]["energy"], 20);
    EXPECT_EQ(hud["top"]["maxEnergy"], 26);
    EXPECT_EQ(hud["top"]["labels"]["energy"], "20");
    EXPECT_EQ(hud["top"]["fills"]["energy"], 76);
    EXPECT_EQ(hud["top"]["labels"]["silver"], "5,000");
    EXPECT_EQ(hud["top"]["labels"]["gold"], "50");
    EXPECT_EQ(hud["top"]["labels"]["gardenName"], "晨曦花園"); // the session's edition's characters
    EXPECT_EQ(hud["bottom"]["layout"], "home");

    // Both bars stand on the garden layer, their button groups over their strip.
    auto top = ISOTopHudController::sharedInstance();
    auto bottom = ISOBottomHudController::getSharedInstance();
    const auto& garden = ViewManager::sharedInstance()->isoLayer();
    EXPECT_EQ(top->view()->superview(), garden.get());
    EXPECT_EQ(bottom->view->superview(), garden.get());
    const auto& order = garden->subviews();
    auto at = [&](View* v) { return std::find_if(order.begin(), order.end(), [&](auto& s) { return s.get() == v; }); };
    EXPECT_LT(at(bottom->view.get()), at(bottom->leftButtonsView.get()));
    // The bars lead the views brought to the front; the quest icons follow them.
    const std::vector<View*> fronted = GardenBars::hudViews();
    ASSERT_GE(fronted.size(), 4u);
    EXPECT_EQ(std::vector<View*>(fronted.begin(), fronted.begin() + 4),
        (std::vector<View*> {
            top->view().get(), bottom->view.get(), bottom->leftButtonsView.get(), bottom->rightButtonView.get() }));

    outcome = session().runScript("force-garden-mode create 1201\n"
                                  "advance 0.1\n"
                                  "garden-drag preview 7 7\n"
                                  "garden-press placement.acceptButton\n"
                                  "wait notification activateIsoLayer\n"
                                  "advance 1\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto user = UserModel::shared();
    ASSERT_LT(user->ingameCash(), 5000);
    EXPECT_EQ(top->silverText->text(), ViewManager::getCommaSeparatedString(user->ingameCash()));
}

// A tea house bought by a finger from the drawer that leaves too little silver for another (3,780
// silver, 780 left) ends the placement: no second copy is offered and no shortage popup comes up
// that the player did not ask for, then or later.
TEST_F(GardenBarsSession, ABuildingThatLeavesTooLittleForAnotherEndsThePlacementQuietly)
{
    std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
    Json bootstrap = Json::parse(in, nullptr, false);
    ASSERT_TRUE(bootstrap.is_object());
    bootstrap["dataVO"]["user"]["ingame_cash"] = "3780";
    ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    ASSERT_TRUE(server().resetPlayerState().ok());
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                                       "tap id:bottomHud.buildButton\nadvance 3\n"
                                       "tap id:drawer.tabButton.building\nadvance 2\n"
                                       "drawer-tile 2 buy\nadvance 2\n"
                                       "garden-drag preview 0 6\nadvance 0.5\n"
                                       "garden-press placement.acceptButton\n"
                                       "wait notification activateIsoLayer\nadvance 5\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto user = UserModel::shared();
    EXPECT_EQ(user->ingameCash(), 780) << "the tea house's 3000 of the 3780";
    const Value garden = session().context().state("garden")["garden"];
    EXPECT_TRUE(garden["preview"].isNullish()) << garden.describe();
    EXPECT_EQ(garden["mode"].asInt(), 4);
    auto views = ViewManager::sharedInstance();
    EXPECT_EQ(views->isPopupVisible("NotEnoughGoldSilverPopUp"), nullptr);
    EXPECT_FALSE(views->isAnyPopupOnScreen()) << "nothing came up uninvited";
    EXPECT_FALSE(session().context().shownView("id:PlacementPopover").ok()) << "no placement is left to confirm";
}

// At full energy the "+" still offers energy for gold; a pack the player's gold cannot pay for
// brings the gold shortage in the offers' place, never over them: one popup, one cross, and
// after that cross nothing is left.
TEST_F(GardenBarsSession, AGoldShortageFromTheEnergyOffersTakesTheirPlace)
{
    std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
    Json bootstrap = Json::parse(in, nullptr, false);
    ASSERT_TRUE(bootstrap.is_object());
    Json& user = bootstrap["dataVO"]["user"];
    user["real_cash"] = "0";
    user["energy"] = 26;
    ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    ASSERT_TRUE(server().resetPlayerState().ok());
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                                       "tap id:topHud.moreEnergyButton\n"
                                       "wait view id:NotEnoughEnergyPopUp within 2\nadvance 0.5\n"
                                       "tap id:energyOffers.tile1/id:energyTile.use\n"
                                       "wait view id:NotEnoughGoldSilverPopUp within 2\nadvance 0.5\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto views = ViewManager::sharedInstance();
    EXPECT_EQ(UserModel::shared()->energy(), UserModel::shared()->maxEnergy()) << "the energy was full";
    EXPECT_EQ(views->openPopupNames(), std::vector<std::string> { "NotEnoughGoldSilverPopUp" });
    EXPECT_FALSE(session().context().shownView("id:NotEnoughEnergyPopUp").ok()) << "the offers stand under it";
    outcome = session().runScript("tap id:NotEnoughGoldSilverPopUp/id:closeButton\nadvance 1\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    EXPECT_TRUE(views->openPopupNames().empty());
    EXPECT_FALSE(views->isAnyPopupOnScreen()) << "a second cross is left";
}

// Balances past the remoting format's integers arrive as doubles and read whole; experience the
// server keeps as text reads as the experience, not as 0.
TEST_F(GardenBarsSession, LargeRoundBalancesAndExperienceAsTextReadWhole)
{
    const std::pair<Json, const char*> golds[]
        = { { 500000000, "500,000,000" }, { 1000000000, "1,000,000,000" }, { 2147483000, "2,147,483,000" } };
    endSession(); // a launch of its own for each balance
    for (const auto& [gold, shown] : golds) {
        SCOPED_TRACE(shown);
        std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
        Json bootstrap = Json::parse(in, nullptr, false);
        ASSERT_TRUE(bootstrap.is_object());
        Json& user = bootstrap["dataVO"]["user"];
        user["real_cash"] = gold;
        user["ingame_cash"] = gold;
        user["xp"] = "270";
        ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
        ASSERT_TRUE(server().resetPlayerState().ok()); // the player as the new reply has it
        GameSession launch(sessionOptions(), &server());
        ASSERT_TRUE(launch.boot().ok());
        ASSERT_TRUE(launch.runToReady());
        auto top = ISOTopHudController::sharedInstance();
        EXPECT_EQ(top->goldText->text(), shown);
        EXPECT_EQ(top->silverText->text(), shown);
        EXPECT_EQ(UserModel::shared()->xp(), 270);
        EXPECT_EQ(UserModel::shared()->level(), 3);
    }
}

// A player without a garden name gets the device's (or the play ID) saved once, which the next
// load carries; the first energy point comes after the server's remainder of 50 s.
TEST_F(GardenBarsSession, ANamelessGardenIsNamedOnceAndItsEnergyRegenerates)
{
    ASSERT_TRUE(useSecondPlayer());
    auto outcome = session().runScript("start\n"
                                       "wait notification system_ready\nclose-start-popups\n"
                                       "advance 2\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    std::string expected = DeviceInfo::current()->deviceName();
    if (expected.empty() || expected == ISOTopHudController::kDefaultGardenName)
        expected = "TS10001";
    auto calls = server().requestsFor("user.setGardenInfo");
    ASSERT_TRUE(calls.ok()) << calls.error();
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ((*calls)[0]["arguments"], Json::array({ expected, "1" }));
    auto state = server().playerState();
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_EQ((*state)["user"]["garden_name"], expected);
    EXPECT_EQ(ISOTopHudController::sharedInstance()->displayName->text(), expected);

    // The first countdown takes the server's remainder of 50 s, not a full 300.
    outcome = session().runScript("advance 60\nstate hud\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(lastHudState()["top"]["energy"], 4) << session().output();
    EXPECT_EQ(lastHudState()["top"]["countdown"]["target"], 300) << session().output();
    calls = server().requestsFor("user.setGardenInfo");
    EXPECT_EQ(calls->size(), 1u);

    // Going inactive, the application delegate asks the top bar for the energy-full reminder:
    // 22 points of 300 s from now.
    Application::shared().resignActive();
    const auto& scheduled = Application::shared().scheduledLocalNotifications();
    auto refill = std::find_if(scheduled.begin(), scheduled.end(), [](const LocalNotification& n) {
        return n.userInfo["event_type"] == Value("energy_refill_local_notification");
    });
    ASSERT_NE(refill, scheduled.end());
    EXPECT_DOUBLE_EQ(refill->fireDate, session().loop().now() + 22 * 300);
    Application::shared().becomeActive();
}

// A refused name shows the server's message and keeps the placeholder; the next refresh of the bar tries again. The
// bootstrap's record refreshes the bar first, the last start-up phase next.
TEST_F(GardenBarsSession, ARefusedGardenNameIsShownAndTriedAgain)
{
    ASSERT_TRUE(useSecondPlayer());
    ASSERT_TRUE(server().addFault(Json {
        { "kind", "errorVO" }, { "command", "user.setGardenInfo" }, { "times", 1 }, { "message", "这个名字不能用" } }));
    auto outcome = session().runScript("start\n"
                                       "wait notification system_ready\nclose-start-popups\n"
                                       "advance 2\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(ViewManager::sharedInstance()->getPopupIfOpen("GenericPopUp"));
    ASSERT_NE(popup, nullptr) << session().output();
    EXPECT_EQ(popup->messageText->text(), "这个名字不能用");
    auto calls = server().requestsFor("user.setGardenInfo");
    ASSERT_TRUE(calls.ok()) << calls.error();
    EXPECT_EQ(calls->size(), 2u);
    auto state = server().playerState();
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_NE((*state)["user"]["garden_name"], "");
    EXPECT_FALSE(ISOTopHudController::sharedInstance()->isGardenInfoPending());
}

// The bottom bar's badge counts what waits in the friend model's inbox (requests, gifts,
// challenges, material requests) once the friends have come in.
TEST_F(GardenBarsSession, TheMessageBadgeCountsTheFriendModelsInbox)
{
    auto outcome = session().runScript("start\n"
                                       "wait notification system_ready\nclose-start-popups\n"
                                       "advance 5\n"
                                       "state hud\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    const int count = FriendModel::sharedInstance()->getMessagesCount();
    ASSERT_GT(count, 0) << "the demo player's inbox holds messages";
    const Json badge = lastHudState()["bottom"]["badge"];
    EXPECT_EQ(badge["shown"], true);
    EXPECT_EQ(badge["text"], std::to_string(count));
}

// Each tooltip of the top bar opens under its own bar on every device: it spans the bar's middle,
// its backing starts just under the bar, and it stays on the screen.
class TooltipSession : public GardenBarsSession, public ::testing::WithParamInterface<const char*> {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.device = GetParam();
        return options;
    }
};

TEST_P(TooltipSession, EachTooltipStandsUnderItsOwnBar)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto top = ISOTopHudController::sharedInstance();
    struct Case {
        const char* bar;
        std::shared_ptr<HudAnimatedBars> ISOTopHudController::*view;
        const char* tooltip;
    };
    const Case cases[] = {
        { "topHud.energyBar", &ISOTopHudController::energyBar, EnergyTooltipController::kClassName },
        { "topHud.xpBar", &ISOTopHudController::xpBar, XPTooltipController::kClassName },
        { "topHud.reputationBar", &ISOTopHudController::reputationBar, ReputionTooltipController::kClassName },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        outcome = session().runScript(std::string("tap id:") + c.bar + "\nadvance 1\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
        const auto& popover = ViewManager::sharedInstance()->popoverController();
        ASSERT_NE(popover, nullptr);
        auto content = popover->contentViewController();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->layoutName(), c.tooltip);
        const View& bar = *((*top).*c.view);
        const View& tooltip = *content->view();
        const Rect barOnScreen = bar.convertRectTo(bar.bounds(), nullptr);
        const Rect tipOnScreen = tooltip.convertRectTo(tooltip.bounds(), nullptr);
        const double barMiddle = barOnScreen.origin.x + barOnScreen.size.width / 2;
        EXPECT_LE(tipOnScreen.origin.x, barMiddle);
        EXPECT_GE(tipOnScreen.origin.x + tipOnScreen.size.width, barMiddle);
        const double barBottom = barOnScreen.origin.y + barOnScreen.size.height;
        const double backingTop
            = tooltip.convertPointTo(Point { 0, ISOTopHudController::kTooltipBackingTop }, nullptr).y;
        EXPECT_GE(backingTop, barBottom);
        EXPECT_LE(backingTop, barBottom + 40 * (tipOnScreen.size.height / tooltip.bounds().size.height));
        const View* root = &tooltip;
        while (root->superview())
            root = root->superview();
        EXPECT_GE(tipOnScreen.origin.x, -0.5);
        EXPECT_LE(tipOnScreen.origin.x + tipOnScreen.size.width, root->bounds().size.width + 0.5);
        outcome = session().runScript("tap id:popoverCatcher\nadvance 1\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
}

// The device profiles: the iPad, the phone of screen scale 1 and the retina phone.
INSTANTIATE_TEST_SUITE_P(Devices, TooltipSession, ::testing::Values("ipad", "phone1x", "phone"), [](const auto& info) {
    const std::string name = info.param;
    return name == "ipad" ? "ipad" : name == "phone1x" ? "phone" : "retinaPhone";
});

// The bottom bar's vase, under a finger on every device, opens the share panel, which closes again.
class BottomBarSession : public TooltipSession { };

TEST_P(BottomBarSession, TheVaseOpensTheSharePanel)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                                       "tap id:bottomHud.collectionButton\nadvance 1\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    EXPECT_NE(ViewManager::sharedInstance()->isPopupVisible("ShareAppPopUp"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, BottomBarSession, ::testing::Values("ipad", "phone1x", "phone"), [](const auto& info) {
        const std::string name = info.param;
        return name == "ipad" ? "ipad" : name == "phone1x" ? "phone" : "retinaPhone";
    });

} // namespace
} // namespace tessaly::test
