/*
 * Drives one status popover controller through its wonder and plain building layouts, and checks
 * the texts, bar width, hidden flags and touch state it leaves behind. The controller works
 * against a recording host and adds its view to the fixture's layer. A test first initializes a
 * layout, then shows the popover over a placed building; button presses are judged by the host's
 * upgrade count and by a counter fed from the notification center.
 */
#include "ConstructionFixture.h"
#include "foundation/RunLoop.h"
#include "garden/world/BuildingStatusController.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "shell/gestures/GardenGestures.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class StatusPopoverTests : public ConstructionFixture {
protected:
    StatusPopoverTests()
    {
        // The view is asked for before a test reads a label or wonderBarWidth, and viewToAdd is
        // set before showPopoverinView runs, as the tests expect the layer to be the superview.
        status = std::make_unique<BuildingStatusController>(statusHost);
        status->view();
        status->viewToAdd = host.layer.get();
        // The callback captures this, so the token is declared after wonderPopups and is destroyed
        // before it.
        m_token
            = center.observe(ModeManager::kShowWonderPopup, nullptr, [this](const Notification&) { ++wonderPopups; });
    }

    BuildingView* finishedBuilding(const char* upgradable, int stage)
    {
        // A fresh did each time: the game model keeps the first definition filed under one.
        auto d = building(std::to_string(1300 + m_made++));
        d->is_upgradable = upgradable;
        return place(d, 7, stage)->buildingController()->getView();
    }

    // Declared before status, which is constructed from it, so the host outlives the controller.
    RecordingEditHost statusHost { *world, center, *host.layer };
    std::unique_ptr<BuildingStatusController> status;
    int wonderPopups = 0;

private:
    ObserverToken m_token;
    int m_made = 0;
};

TEST_F(StatusPopoverTests, TheWonderBarShowsTheNeighboursShare)
{
    // With a full width of zero each expected width would be zero too, and the comparisons would
    // prove nothing.
    const int full = status->wonderBarWidth;
    ASSERT_GT(full, 0);
    // The share is capped: 12 of 10 still reads 100% and fills the bar. With 0 required there is
    // nothing to divide by: the label says 0%, yet the bar is full and the text is the completed
    // one, t4.
    const struct {
        int neighbours;
        int required;
        const char* label;
        int width;
        const char* text;
    } cases[] = {
        { 4, 10, "40% t6", full * 4 / 10, "t5" },
        { 12, 10, "100% t6", full, "t4" },
        { 0, 0, "0% t6", full, "t4" },
        { 10, 10, "100% t6", full, "t4" },
    };
    for (const auto& c : cases) {
        status->initializeWonderStatusWith(c.neighbours, c.required, "100");
        EXPECT_EQ(status->wonderBarLabel->text(), c.label) << c.neighbours << "/" << c.required;
        // The cast drops the fraction just as the integer division in the table does: a full width
        // of 101 gives 40.4, compared as 40.
        EXPECT_EQ(int(status->wonderInfoFillBar->frame().size.width), c.width) << c.neighbours << "/" << c.required;
        EXPECT_EQ(status->wonderStatusInfo->text(), c.text) << c.neighbours << "/" << c.required;
        EXPECT_FALSE(status->wonderInfoBG->isHidden());
        EXPECT_TRUE(status->statusInfo->isHidden());
        EXPECT_TRUE(status->view()->isUserInteractionEnabled());
    }
}

TEST_F(StatusPopoverTests, ABuildingShowsItsReputationOrItsUpgradeLevel)
{
    // The upgrade layout needs both an upgradable value of 3 and a host that allows upgrades; the
    // first two rows each lack one of these. The last two differ only in stage, which picks the
    // invitation.
    const struct {
        const char* upgradable;
        bool enabled;
        int stage;
        bool upgradeLayout;
        const char* invitation;
    } cases[] = {
        { "1", true, 1, false, "" },
        { "3", false, 1, false, "" },
        { "3", true, 1, true, "t2" },
        { "3", true, 3, true, "t3" },
    };
    for (const auto& c : cases) {
        statusHost.upgrades = c.enabled;
        // The controller is shared by the cases, so the label is emptied to keep a former
        // invitation from passing for this one's.
        status->m_tapToUpgradeLabel->setText("");
        status->initializeBuildingStatus(0, "25", std::atoi(c.upgradable));
        status->showPopoverinView(finishedBuilding(c.upgradable, c.stage));
        EXPECT_EQ(status->statusInfo->text(), "25");
        EXPECT_EQ(status->statusInfo->isHidden(), c.upgradeLayout) << c.upgradable << c.enabled;
        EXPECT_EQ(status->m_upgradeInfoBG->isHidden(), !c.upgradeLayout) << c.upgradable << c.enabled;
        EXPECT_EQ(status->view()->isUserInteractionEnabled(), c.upgradeLayout) << "touches only when upgradable";
        EXPECT_EQ(status->popupButton->isEnabled(), c.upgradeLayout);
        EXPECT_TRUE(status->wonderInfoBG->isHidden());
        EXPECT_EQ(status->m_tapToUpgradeLabel->text(), c.invitation) << c.stage;
        if (c.upgradeLayout) {
            EXPECT_EQ(status->m_upgradeLevel->text(), "t1 " + std::to_string(c.stage));
        }
        EXPECT_EQ(status->view()->superview(), host.layer.get());
        // Clears the world before the next case places its own building.
        world->removeAllBuilding();
    }
}

TEST_F(StatusPopoverTests, TheButtonOpensTheUpgradeOrAsksForTheWonderPopup)
{
    status->initializeBuildingStatus(0, "25", 3);
    status->showPopoverinView(finishedBuilding("3", 1));
    status->popupButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(statusHost.upgradePopups, 1);
    EXPECT_EQ(status->view()->superview(), nullptr) << "the upgrade button hides the popover";
    EXPECT_EQ(wonderPopups, 0);

    // The same controller now changes from the upgrade layout to the wonder one, so the same
    // button must post the notification instead of reaching the host.
    status->initializeWonderStatusWith(2, 5, "100");
    status->showPopoverinView(finishedBuilding("0", 0));
    status->popupButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(wonderPopups, 1);
    // A tap on the popover takes the same route as its button, raising the count from 1 to 2,
    // while the host's upgrade count stays at 1.
    status->tapGesture();
    EXPECT_EQ(wonderPopups, 2);
    EXPECT_EQ(statusHost.upgradePopups, 1);
}

TEST_F(StatusPopoverTests, HideStatusPopoverTakesItAway)
{
    status->initializeBuildingStatus(0, "25", 0);
    status->showPopoverinView(finishedBuilding("0", 1));
    ASSERT_NE(status->view()->superview(), nullptr);
    // Posted on the center that statusHost was built with; the assertion before it makes the later
    // null superview mean a removal.
    center.post(GardenGestures::kHideStatusPopover);
    EXPECT_EQ(status->view()->superview(), nullptr);
}

} // namespace
} // namespace tessaly::test
