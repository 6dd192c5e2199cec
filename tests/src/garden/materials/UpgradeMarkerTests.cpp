/*
 * Checks the marker that floats over an upgradable building: its place and layer order, its
 * bobbing, and what a tap on it does. The fixture builds a pavilion and a marker on the base
 * fixture's machine; the tests show the marker over the pavilion's view and read the effect from
 * its frame, the host's layer, the machine's state and the host's log. Time moves through
 * advance() alone, so positions can be compared at chosen moments.
 */
#include "EditModeFixture.h"

#include "garden/hud/BuildingUpgradeTooltip.h"
#include "garden/world/EditModePopUp.h"
#include "isoEngine/building/BuildingView.h"
#include "ui/Button.h"

#include <algorithm>

namespace tessaly::editmode {
namespace {

class UpgradeMarker : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        building = build("pavilion", 2, 2, 4, 4);
        marker = std::make_shared<BuildingUpgradeTooltip>(machine);
    }
    void TearDown() override
    {
        // The marker was constructed on the base fixture's machine, so it is let go before that
        // fixture is torn down.
        marker.reset();
        EditModeTest::TearDown();
    }
    BuildingView& view() const { return *building->getView(); }
    // Position among the layer's subviews, where a higher index lies nearer the front; -1 means
    // the view is not in the layer.
    std::ptrdiff_t indexIn(const ::tessaly::View* child) const
    {
        const auto& subviews = host->layer->subviews();
        auto found = std::find_if(subviews.begin(), subviews.end(), [&](const auto& v) { return v.get() == child; });
        return found == subviews.end() ? -1 : found - subviews.begin();
    }
    // The edit popup open over the building, as a tap in edit mode leaves it.
    void openEditPopup()
    {
        machine->editModePopUp().viewToAdd = host->layer.get();
        machine->editModePopUp().showPopoverinView(&view());
        machine->setVisiblePopup(IModeManager::kPopupEdit);
    }

    BuildingController* building = nullptr;
    std::shared_ptr<BuildingUpgradeTooltip> marker;
};

TEST_F(UpgradeMarker, ItStandsOnTheAnchorBelowTheEditPopupOrOnTop)
{
    // The second round shows the same marker again while it is still in the layer, so it also
    // proves that showing it once more moves it to the right depth.
    for (bool editPopup : { false, true }) {
        SCOPED_TRACE(editPopup ? "edit popup open" : "no popup");
        if (editPopup)
            openEditPopup();
        marker->showPopoverinView(&view());
        auto shown = marker->view();
        const Rect frame = shown->frame();
        // The anchor is the bottom centre of the marker: the middle of its width in x and its
        // lower edge in y.
        EXPECT_DOUBLE_EQ(frame.origin.x + frame.size.width / 2, view().getPopoverAnchorX());
        EXPECT_DOUBLE_EQ(frame.origin.y + frame.size.height, view().getPopoverAnchorY());
        EXPECT_FALSE(shown->isHidden());
        ASSERT_EQ(shown->superview(), host->layer.get());
        // With the edit popup open the marker sits directly beneath it, one index lower; otherwise
        // it is the last subview and so the topmost.
        if (editPopup)
            EXPECT_EQ(indexIn(shown.get()) + 1, indexIn(machine->editModePopUp().view().get()));
        else
            EXPECT_EQ(indexIn(shown.get()), std::ptrdiff_t(host->layer->subviews().size()) - 1);
        EXPECT_EQ(marker->m_decoration, ModeManager::definitionOf(building));
        EXPECT_EQ(marker->m_museumDecoration, ModeManager::recordOf(building));
    }
}

TEST_F(UpgradeMarker, ItBobsEightPointsEveryCycleUntilHidden)
{
    marker->showPopoverinView(&view());
    auto shown = marker->view();
    const double rest = shown->frame().origin.y;
    // Every 1.1 s: 8 points up in 0.5 s, then down again in 0.5 s.
    const struct {
        double at;
        double y;
    } steps[] = { { 1.0, rest }, { 1.2, rest - 8 }, { 1.7, rest }, { 2.1, rest }, { 2.3, rest - 8 }, { 2.8, rest } };
    double now = 0;
    // Moves begin at 1.1 s (up), 1.6 s (down), 2.2 s (up) and 2.7 s (down), and the samples lie
    // 0.1 s after those points or before the next one. The frame already holds the target when a
    // move has just begun, so 1.2 s reads the full 8 points.
    for (const auto& s : steps) {
        // The table holds times since the marker was shown, while advance() takes a step, hence
        // the difference to the previous sample.
        advance(s.at - now);
        now = s.at;
        EXPECT_DOUBLE_EQ(shown->frame().origin.y, s.y) << "at " << s.at;
    }
    EXPECT_TRUE(marker->isAnimating());
    marker->hidePopUp();
    EXPECT_FALSE(marker->isAnimating());
    EXPECT_EQ(shown->superview(), nullptr);
    EXPECT_TRUE(shown->isHidden());
    EXPECT_EQ(marker->m_decoration, nullptr);
    advance(3.0); // no timer left to move it
    EXPECT_FALSE(marker->isAnimating());
}

TEST_F(UpgradeMarker, ATapOpensTheUpgradeUnlessThePlacementPopupIsUp)
{
    const struct {
        int visiblePopup;
        bool opens;
    } cases[] = { { IModeManager::kPopupPlacement, false }, { IModeManager::kPopupEdit, true },
        { IModeManager::kPopupNone, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visiblePopup);
        host->log.clear();
        // Cleared in each round so that a building set by an earlier case cannot satisfy the check
        // below.
        machine->setRealBuilding(nullptr);
        if (c.visiblePopup == IModeManager::kPopupEdit)
            openEditPopup();
        machine->setVisiblePopup(c.visiblePopup);
        // A fake building stands in the garden before the tap, so that its removal shows whether
        // the upgrade really opened.
        machine->createFakeBuildingWithStaticData(worldtest::definition("moved", 1, 1), worldtest::placed(1, 1));
        marker->showPopoverinView(&view());
        marker->m_buttonShowUpgrade->sendActionsForControlEvents(ControlEventTouchUpInside);
        const bool opened = std::count(host->log.begin(), host->log.end(), "upgradePopup") == 1;
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(machine->realBuilding(), c.opens ? building : nullptr);
        EXPECT_EQ(machine->fakeBuilding() == nullptr, c.opens);
        EXPECT_EQ(machine->visiblePopup(), c.opens ? IModeManager::kPopupNone : c.visiblePopup);
        // The placement case leaves the fake building standing, so it is taken away before the
        // next round.
        machine->hideFakeBuilding();
    }
}

} // namespace
} // namespace tessaly::editmode
