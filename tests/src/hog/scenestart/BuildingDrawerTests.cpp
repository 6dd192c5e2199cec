// The garden's building drawer as the coordinator opens and closes it, and the low-energy offer on
// the return to the garden.

#include "SceneStartFixture.h"
#include "garden/hud/BuildingDrawerController.h"
#include "garden/hud/ISOBottomHudController.h"
#include "ui/Layer.h"

#include <algorithm>

namespace tessaly::test {
namespace {

// These tests read the drawer while it is still moving, so they need the position on screen and
// not only the frame.
class BuildingDrawerTests : public SceneStartFixture {
protected:
    // The top of the view as it is on screen now.
    static double shownTop(View& view)
    {
        // The layer's position is its centre, so half the height is taken off: a centre at 300
        // with a height of 200 has its top at 200.
        const auto state = view.layer().presentationState();
        return state.position.y - state.bounds.size.height / 2;
    }
};

TEST_F(BuildingDrawerTests, ItSlidesUpFromOneHeightBelowAndHidesThePopovers)
{
    // The argument is the tab to open on.
    manager()->launchBuldingPanel(2);
    auto drawer = manager()->buildingDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(manager()->isBuildingDrawerVisible());
    EXPECT_EQ(manager()->currentBuildingDrawerTab(), 2);
    EXPECT_EQ(
        hiddenPopovers, (std::vector<std::string> { "EditModePopUp", "PlacementPopover", "BuildingStatusController" }));
    EXPECT_EQ(drawer->view()->superview(), m_views->isoLayer().get());
    const double h = drawer->drawerView()->frame().size.height;
    // No time has passed yet, so the drawer still stands one full height down, out of sight.
    EXPECT_DOUBLE_EQ(shownTop(*drawer->view()), h);
    advance(0.15);
    const double halfway = shownTop(*drawer->view());
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, h);
    // That makes 0.31 seconds in all, by which the slide must have come to rest exactly at the
    // top.
    advance(0.16);
    EXPECT_DOUBLE_EQ(shownTop(*drawer->view()), 0);
    EXPECT_DOUBLE_EQ(drawer->view()->frame().origin.x, 0);
    EXPECT_TRUE(drawer->isTableScrollEnabled());
    EXPECT_EQ(garden->calls, std::vector<std::string> { "banner hidden" });
    EXPECT_EQ(pages, std::vector<std::string> { "BuildingDrawerController" });
}

TEST_F(BuildingDrawerTests, ASecondOpenChangesNothingNotEvenTheTab)
{
    manager()->launchBuldingPanel(2);
    auto drawer = manager()->buildingDrawer();
    manager()->launchBuldingPanel(3);
    EXPECT_EQ(manager()->buildingDrawer(), drawer);
    EXPECT_EQ(manager()->currentBuildingDrawerTab(), 2);
    // Three names are what one opening hides; a second pass through the opening code would make
    // six, and two page reports.
    EXPECT_EQ(hiddenPopovers.size(), 3u);
    EXPECT_EQ(pages.size(), 1u);
}

TEST_F(BuildingDrawerTests, PickingABuildingOrAnInventoryItemClosesItAndTheBottomDrawerReopensOnItsTab)
{
    for (const char* pick : { "createModeInitiated", "inventoryModeInitiated" }) {
        SCOPED_TRACE(pick);
        garden->calls.clear();
        NotificationCenter::defaultCenter().post("drawBottomDrawer");
        // Held weakly, so that expired() below shows that nobody keeps the closed drawer alive. A
        // shared pointer here would itself keep it.
        std::weak_ptr<IBuildingDrawer> drawer = manager()->buildingDrawer();
        ASSERT_FALSE(drawer.expired());
        View* view = drawer.lock()->view().get();
        EXPECT_EQ(manager()->currentBuildingDrawerTab(), 1);
        NotificationCenter::defaultCenter().post(pick);
        // Nothing is advanced in between: the drawer must be gone by the time post() returns.
        EXPECT_TRUE(drawer.expired());
        EXPECT_EQ(manager()->buildingDrawer(), nullptr);
        EXPECT_FALSE(manager()->isBuildingDrawerVisible());
        // The first entry comes from the opening, the other two from the closing, in that order.
        EXPECT_EQ(garden->calls, (std::vector<std::string> { "banner hidden", "hideBottomHud", "banner shown" }));
        (void)view;
    }
}

TEST_F(BuildingDrawerTests, TheCoordinatorsCloseLeavesTheRememberedPlaceAsItWas)
{
    manager()->launchBuldingPanel(4);
    auto bar = ISOBottomHudController::getSharedInstance();
    EXPECT_EQ(bar->lastTabVisited, 4);
    // Opening has just stored tab 4 in the shared bar. Other values are planted now, so that a
    // close which wrote either field would show.
    bar->lastRowVisitedAtBuildDrawer = 7;
    bar->lastTabVisited = 16;
    manager()->closeBuildMenu();
    EXPECT_EQ(manager()->buildingDrawer(), nullptr);
    EXPECT_EQ(bar->lastRowVisitedAtBuildDrawer, 7);
    EXPECT_EQ(bar->lastTabVisited, 16);
}

TEST_F(BuildingDrawerTests, TheTutorialLocksTheDrawersTable)
{
    // Set before the launch, since the drawer is checked as it opens; without the tutorial the
    // same table scrolls.
    tutorial = true;
    manager()->launchBuldingPanel(1);
    EXPECT_FALSE(manager()->buildingDrawer()->isTableScrollEnabled());
}

TEST_F(BuildingDrawerTests, TheLowEnergyOfferIsQueuedBelowHalfOnlyOnTheReturnFromAScene)
{
    struct Case {
        const char* name;
        bool fromScene;
        int energy, maxEnergy;
        bool queued;
    };
    // Half is taken in whole numbers: 25 / 2 is 12, so 11 is below it and 12 is not, although 12
    // is less than 12.5. The last case is far below half and fails on the flag alone.
    const std::vector<Case> cases = {
        { "11 of 25", true, 11, 25, true },
        { "12 of 25", true, 12, 25, false },
        { "not from a scene", false, 1, 25, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An offer queued by an earlier case would otherwise count for this one.
        m_views->resetQueue();
        user()->setMaxEnergy(c.maxEnergy);
        user()->setEnergy(c.energy);
        m_views->setShowEnergyPopUp(c.fromScene);
        manager()->showEnergyPopupFromHogToISO();
        // The offer may already be the active popup or still be waiting in the queue, and either
        // counts as queued.
        const bool queued = m_views->activeQueuedPopupName() == "NotEnoughEnergyPopUp"
            || std::ranges::count(m_views->queuedPopups(), std::string("NotEnoughEnergyPopUp")) > 0;
        EXPECT_EQ(queued, c.queued);
        // The flag is down after the call whether or not an offer was made, so one return from a
        // scene is judged once.
        EXPECT_FALSE(m_views->showEnergyPopUp());
    }
}

} // namespace
} // namespace tessaly::test
