/*
 * Follows the popup over a building under construction from opening to closing. The constructor
 * places the building and shows the popup; each test then moves the clock, ticks the controller
 * and updates the popup, or presses its button. Being on the layer and being visible are separate
 * states here: another mode hides the popup, while the end of the countdown or the loss of the
 * building takes it off the layer.
 */
#include "ConstructionFixture.h"
#include "garden/world/BuildingUnderConstruction.h"
#include "garden/world/ModeManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// A 100 s construction with the popup over it, ticked by hand as its 1 s timer would.
class ConstructionPopupTests : public ConstructionFixture {
protected:
    ConstructionPopupTests()
    {
        auto d = building("1201");
        // Set before the piece is placed, and equal to the popup's totalTime below, so that the
        // bar's share and the countdown agree.
        d->build_time = "100";
        controller = place(d);
        popup = std::make_unique<BuildingUnderConstruction>(editHost, host);
        popup->view();
        popup->viewToAdd = host.layer.get();
        popup->totalTime = 100;
        popup->showPopoverinView(controller->buildingController()->getView(), int(controller->timeRemain()));
    }

    // The server clock `seconds` after the purchase, one tick of the controller and of the popup.
    void at(int seconds)
    {
        // The clock comes first because the tick reads it.
        setServerTime(kCreated + seconds);
        controller->tick();
        popup->updateTime();
    }

    bool onLayer() const { return popup->view()->superview() == host.layer.get(); }
    double bar() const { return popup->timeProgressBar->frame().size.width; }

    // Declared before the popup, which uses it, so it is destroyed after the popup.
    RecordingEditHost editHost { *world, center, *host.layer };
    std::shared_ptr<BuildingGamePlayController> controller;
    std::unique_ptr<BuildingUnderConstruction> popup;
};

TEST_F(ConstructionPopupTests, TheTimeAndTheBarFollowTheCountdown)
{
    const double full = popup->progressBarWidth;
    ASSERT_GT(full, 0);
    EXPECT_EQ(popup->timeElapsed->text(), "1m 40s");
    EXPECT_DOUBLE_EQ(bar(), 0);
    EXPECT_EQ(popup->tapToCompleteLabel->text(), "t1");
    // After 40 s there are 60 left, shown as "1m " with its trailing space because the seconds
    // part is dropped at zero; after 75 s the 25 left have no minutes part.
    const struct {
        int elapsed;
        const char* text;
        double share;
    } steps[] = { { 1, "1m 39s", 0.01 }, { 40, "1m ", 0.4 }, { 75, "25s", 0.75 }, { 99, "1s", 0.99 } };
    for (const auto& step : steps) {
        at(step.elapsed);
        EXPECT_EQ(popup->timeElapsed->text(), step.text) << step.elapsed;
        EXPECT_NEAR(bar(), step.share * full, 1e-9) << step.elapsed;
        EXPECT_TRUE(onLayer());
    }
    // The popup closes when 0 seconds remain, one second before the building itself is due.
    at(100);
    EXPECT_FALSE(onLayer()) << "closes at 0";
    EXPECT_FALSE(popup->isShown());
}

TEST_F(ConstructionPopupTests, TheBarIsNeverWiderThanItsFullWidth)
{
    // The arguments are total, remaining and full width: 25 of 100 left gives 75% of 200, which is
    // 150. A remaining time of -20 would give 240 and is cut to 200, and a total of 0 gives the
    // full width.
    EXPECT_DOUBLE_EQ(BuildingUnderConstruction::barWidth(100, -20, 200), 200);
    EXPECT_DOUBLE_EQ(BuildingUnderConstruction::barWidth(100, 25, 200), 150);
    EXPECT_DOUBLE_EQ(BuildingUnderConstruction::barWidth(0, 5, 200), 200);
}

TEST_F(ConstructionPopupTests, OutsideTheNormalModeItHidesAndComesBack)
{
    for (int mode : { IModeManager::kModeEdit, 2 }) {
        modes.mode = mode;
        at(10);
        EXPECT_TRUE(onLayer()) << mode;
        EXPECT_TRUE(popup->view()->isHidden()) << mode;
        modes.mode = IModeManager::kModeNormal;
        at(11);
        EXPECT_FALSE(popup->view()->isHidden()) << mode;
    }
}

TEST_F(ConstructionPopupTests, TheButtonOpensTheFinishAllOffer)
{
    popup->buildingConstructionButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_EQ(host.log.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the prefix; the popup's
    // data follows it.
    EXPECT_EQ(host.log[0].rfind("popup CompleteAllConstructionPopup", 0), 0u) << host.log[0];
    EXPECT_NE(host.log[0].find("delegate"), std::string::npos);
}

TEST_F(ConstructionPopupTests, ItClosesWhenItsBuildingLeavesTheWorld)
{
    at(10);
    world->removeAllBuilding();
    // Only the popup is updated, without a controller tick, so it has to notice the loss itself.
    popup->updateTime();
    EXPECT_FALSE(onLayer());
    EXPECT_FALSE(popup->isShown());
}

} // namespace
} // namespace tessaly::test
