#include "HudFixture.h"

#include "foundation/UserDefaults.h"
#include "quests/EnergyTooltipController.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "shell/SharedNames.h"
#include "shell/effects/HudAnimatedBars.h"
#include "shell/popups/CustomPopoverController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {

class TopHud : public HudFixture {
protected:
    // An energy change as a reply brings it: inside an edit, so the bar hears of it.
    void changeEnergy(int energy)
    {
        user()->beginEdit();
        user()->setEnergy(energy);
        user()->update();
    }
};

// The first countdown honours the server's elapsed time (300 − 250 = 50 counted, the point on
// the 51st tick); every later one takes the full interval plus the tick that adds the point.
TEST_F(TopHud, TheFirstPointComesAfterTheServersRemainderAndEachLaterOneAfterAFullInterval)
{
    setEnergy(3, 26, 250);
    top()->updateISOTopHud();
    EXPECT_EQ(ticksUntilEnergyRises(400), 51);
    EXPECT_EQ(user()->energy(), 4);
    EXPECT_EQ(top()->energyLabel->text(), "4");
    EXPECT_EQ(ticksUntilEnergyRises(400), 301);
    EXPECT_EQ(top()->energyFill, 5 * 100 / 26);

    // Spending energy mid-countdown restarts a full interval; the tick's own gain did not.
    advance(100);
    changeEnergy(2);
    EXPECT_EQ(top()->energyRegainCounter, 0);
    EXPECT_EQ(top()->energyRegainTarget, 300);
    EXPECT_EQ(ticksUntilEnergyRises(400), 301);
}

// Nothing to regenerate, or no interval to do it in: no countdown, but the bar and label show.
TEST_F(TopHud, NoCountdownStartsAtFullEnergyOrWithoutAnInterval)
{
    struct Case {
        int energy, maximum, interval, fill;
    };
    for (const Case c :
        { Case { 27, 26, 300, 100 }, Case { 26, 26, 300, 100 }, Case { 0, 0, 300, 100 }, Case { 3, 26, 0, 11 } }) {
        resetBars();
        setInterval(c.interval);
        setEnergy(c.energy, c.maximum, 250);
        top()->updateISOTopHud();
        SCOPED_TRACE(std::to_string(c.energy) + " of " + std::to_string(c.maximum));
        EXPECT_EQ(top()->energyTimer, nullptr);
        EXPECT_EQ(top()->energyFill, c.fill);
        EXPECT_EQ(top()->energyLabel->text(), std::to_string(c.energy));
        EXPECT_EQ(ticksUntilEnergyRises(700), 0);
        // The catch-up and the reminder divide by no zero interval either.
        UserDefaults::standardUserDefaults()->setDate(loop().now() - 5000, names::kWentBackgroundTimeKey);
        top()->updateEnergyInApplicationForeground();
        top()->initiateEnergyLocalNotification();
        EXPECT_EQ(user()->energy(), c.energy);
        EXPECT_TRUE(Application::shared().scheduledLocalNotifications().empty());
    }
}

// The tick that reaches 30 hides the energy offer (its icon and label too off the iPad); any
// updateEnergy shows it again. The point that fills the bar shows it full.
TEST_F(TopHud, TheOfferHidesFromThirtyAndTheFillingPointShowsTheBarFull)
{
    for (bool pad : { true, false }) {
        resetBars();
        host->pad = pad;
        setInterval(2);
        setEnergy(29, 30, 0);
        top()->updateISOTopHud();
        SCOPED_TRACE(pad ? "iPad" : "other device");
        EXPECT_FALSE(top()->getMoreEnergyButton->isHidden());
        EXPECT_EQ(top()->getMoreEnergyLabel->isHidden(), pad);
        if (!pad) {
            EXPECT_EQ(top()->getMoreEnergyLabel->text(), text(1));
        }
        ASSERT_EQ(ticksUntilEnergyRises(10), 3);
        EXPECT_TRUE(top()->getMoreEnergyButton->isHidden());
        EXPECT_TRUE(top()->getMoreEnergyIcon->isHidden());
        EXPECT_TRUE(top()->getMoreEnergyLabel->isHidden());
        EXPECT_EQ(top()->energyFill, 100);
        top()->updateEnergy();
        EXPECT_FALSE(top()->getMoreEnergyButton->isHidden());
        EXPECT_EQ(top()->getMoreEnergyIcon->isHidden(), pad);
    }
}

TEST_F(TopHud, TheTooltipsSayWhatIsLeft)
{
    setLevels({ 0, 100, 300 });
    user()->setXp(150);
    user()->setReputation(50);
    setNextMission(200);
    setEnergy(3, 26, 55);
    top()->updateISOTopHud();
    EXPECT_EQ(top()->energyTooltipText(), text(4) + "4m 5s");
    EXPECT_EQ(top()->experienceTooltipText(), text(5) + " 150 " + text(6) + " 3!");
    const std::string reputation = ISOTopHudController::kReputationTexts;
    EXPECT_EQ(top()->reputationTooltipText(), text(2, reputation) + " 150 " + text(5, reputation) + " m_garden.title");
    user()->setReputation(200);
    EXPECT_EQ(top()->reputationTooltipText(), text(4, reputation) + " m_garden.title");

    // The energy tooltip, while it shows, follows the countdown every tick.
    top()->energyBarClicked();
    ASSERT_TRUE(m_views->popoverController()->isPopoverVisible());
    advance(1);
    EXPECT_EQ(top()->energyTooltipController->text(), text(4) + "4m 4s");
    setEnergy(26, 26);
    advance(1);
    EXPECT_EQ(top()->energyTooltipController->text(), text(3));
}

// Fills are whole percentages, truncated.
TEST_F(TopHud, FillsTruncateAndStayInRange)
{
    EXPECT_EQ(ISOTopHudController::energyPercent(20, 26), 76);
    struct Xp {
        int xp, current, next, fill;
    };
    for (const Xp c : { Xp { 150, 100, 300, 25 }, Xp { 299, 100, 300, 99 }, Xp { 100, 100, 100, 0 },
             Xp { 5000, 3000, 0, 100 }, Xp { 0, 0, 0, 0 } })
        EXPECT_EQ(ISOTopHudController::experiencePercent(c.xp, c.current, c.next), c.fill) << c.xp;
    struct Rep {
        double reputation, needed;
        int fill;
    };
    for (const Rep c : { Rep { 50, 200, 25 }, Rep { 199, 200, 99 }, Rep { 300, 200, 100 }, Rep { -5, 200, 0 } })
        EXPECT_EQ(ISOTopHudController::reputationPercent(c.reputation, c.needed), c.fill) << c.reputation;

    // Through the bar: the level table and the next mission, and the buildings under
    // construction (or without a controller) previewed on the overlay.
    setLevels({ 0, 100, 300 });
    user()->setXp(150);
    user()->setReputation(50);
    setNextMission(200);
    top()->updateISOTopHud();
    EXPECT_EQ(top()->xpFill, 25);
    EXPECT_EQ(top()->currentLevelLabel->text(), "2");
    EXPECT_EQ(top()->reputationFill, 25);
    EXPECT_EQ(top()->reputationGainFill, 0);
    // With nothing to preview the shimmer stands still, so a still garden draws nothing.
    EXPECT_FALSE(top()->reputationBar->animatedImage->isAnimating());
    EXPECT_TRUE(top()->reputationBar->animatedImage->isHidden());
    host->buildings = { { true, 0, 30 }, { false, 1, 20 }, { true, 1, 100 } };
    top()->updateReputationGainWithAddedValue();
    EXPECT_EQ(top()->reputationGainFill, 50);
    EXPECT_TRUE(top()->reputationBar->animatedImage->isAnimating());
    host->buildings = { { true, 0, 1000 } };
    top()->updateReputationGainWithAddedValue();
    EXPECT_EQ(top()->reputationGainFill, 100);
    const double inner = top()->reputationBar->bounds().size.width - 2 * top()->reputationBar->x_offset;
    EXPECT_DOUBLE_EQ(top()->reputationBar->animatedImage->frame().size.width, inner);
}

// Energy earned while away: whole intervals only, never above the maximum; the mark goes.
TEST_F(TopHud, TheCatchUpCountsWholeIntervalsAway)
{
    struct Case {
        double away;
        int energy, expected;
    };
    for (const Case c : { Case { 300, 3, 3 }, Case { 901, 3, 6 }, Case { 901, 25, 26 }, Case { -1, 3, 3 } }) {
        setEnergy(c.energy, 26);
        auto defaults = UserDefaults::standardUserDefaults();
        if (c.away >= 0)
            defaults->setDate(loop().now() - c.away, names::kWentBackgroundTimeKey);
        top()->updateEnergyInApplicationForeground();
        EXPECT_EQ(user()->energy(), c.expected) << c.away;
        EXPECT_FALSE(defaults->dateForKey(names::kWentBackgroundTimeKey)) << c.away;
    }
}

TEST_F(TopHud, TheEnergyFullReminderCountsTheMissingPoints)
{
    setEnergy(26, 26);
    top()->initiateEnergyLocalNotification();
    EXPECT_TRUE(Application::shared().scheduledLocalNotifications().empty());
    setEnergy(3, 26, 250);
    top()->initiateEnergyLocalNotification();
    const auto& scheduled = Application::shared().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_DOUBLE_EQ(scheduled[0].fireDate, loop().now() + 23 * 300);
    EXPECT_EQ(scheduled[0].alertBody, text(2));
    EXPECT_EQ(
        scheduled[0].userInfo, Value::dictionary({ { "event_type", Value("energy_refill_local_notification") } }));
}

// A missing or placeholder name is replaced by the device's (or, when that is no name either,
// the play ID) and saved once until the call ends; a failed call is tried again.
TEST_F(TopHud, APlaceholderGardenNameIsReplacedAndSavedOnce)
{
    struct Case {
        std::optional<std::string> name;
        std::string device, shown;
    };
    user()->setPlayID("TS-1234");
    for (const Case& c : { Case { std::nullopt, "张三的设备", "张三的设备" }, Case { "", "张三的设备", "张三的设备" },
             Case { "Garden Name", "张三的设备", "张三的设备" }, Case { "", "Garden Name", "TS-1234" },
             Case { std::nullopt, "", "TS-1234" } }) {
        resetBars();
        HeldAction::started().clear();
        host->device = c.device;
        user()->setTheGardenName(c.name);
        top()->updateISOTopHud();
        top()->updateISOTopHud();
        SCOPED_TRACE(c.device);
        EXPECT_EQ(top()->displayName->text(), c.shown);
        ASSERT_EQ(HeldAction::started().size(), 1u);
        auto call = HeldAction::started()[0];
        EXPECT_EQ(call->actionId(), ISOTopHudController::kSetGardenInfoActionId);
        EXPECT_EQ(call->actionParameter(),
            Value::dictionary({ { "gardenName", Value(c.shown) }, { "avatarId", Value("1") } }));
        call->fail(Value());
        top()->updateISOTopHud();
        EXPECT_EQ(HeldAction::started().size(), 2u);
    }
    resetBars();
    HeldAction::started().clear();
    user()->setTheGardenName("晨曦花园");
    top()->updateISOTopHud();
    EXPECT_EQ(top()->displayName->text(), "晨曦花园");
    EXPECT_TRUE(HeldAction::started().empty());
}

TEST_F(TopHud, CountersAreGroupedAndFollowTheModel)
{
    user()->setIngameCash(5000);
    user()->setRealCash(1234567);
    top()->updateISOTopHud();
    EXPECT_EQ(top()->silverText->text(), "5,000");
    EXPECT_EQ(top()->goldText->text(), "1,234,567");
    EXPECT_EQ(top()->timeCrystalText->text(), "0");
    auto crystals = std::make_shared<UserNonPlaceableVO>();
    crystals->kind = "11";
    crystals->did = "1901";
    crystals->count = "1234";
    game()->updateTimeCrystalCount(crystals);
    EXPECT_EQ(top()->timeCrystalText->text(), "1,234");
    user()->beginEdit();
    user()->setIngameCash(4200);
    user()->update();
    EXPECT_EQ(top()->silverText->text(), "4,200");
}

// The buttons open the shops by class name; the name button steps the tutorial first.
TEST_F(TopHud, ButtonsOpenTheirPopupsByName)
{
    top()->updateISOTopHud();
    std::vector<std::string> steps;
    auto token = NotificationCenter::defaultCenter().observe(
        "TutorialStepNotification", nullptr, [&](const Notification& n) { steps.push_back(n.userInfo.describe()); });
    top()->getGold();
    top()->getSilver();
    top()->getTimeCristal();
    top()->getMoreEnergyButtonPressed();
    top()->moreGames();
    host->tutorial = true;
    top()->gardenNameButtonPressed();
    ASSERT_EQ(opened.size(), 6u);
    EXPECT_EQ(opened[0], "MonetizationView " + Value::dictionary({ { "type", 1 } }).describe());
    EXPECT_EQ(opened[1], "MonetizationView " + Value::dictionary({ { "type", 4 } }).describe());
    EXPECT_EQ(opened[2].rfind("NeedMoreCrystalPopup", 0), 0u);
    EXPECT_EQ(opened[3].rfind("NotEnoughEnergyPopUp", 0), 0u);
    EXPECT_EQ(opened[4].rfind("MoreGamesViewController", 0), 0u);
    EXPECT_EQ(opened[5].rfind("GardenNamePopup", 0), 0u);
    EXPECT_EQ(
        steps, std::vector<std::string> { Value::dictionary({ { "TutorialStep", 2 }, { "StepMode", 1 } }).describe() });
}

} // namespace tessaly::test
