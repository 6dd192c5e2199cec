#pragma once

namespace tessaly {

class BuildingView;
class View;

// What edit mode reads of a building's game-play controller and asks of it: its construction
// state, its tap-to-finish popover, its time-crystal and upgrade tooltips. The building and wonder
// controllers implement it; a building whose controller does not counts as finished.
class IEditGamePlay {
public:
    static constexpr int kUnderConstruction = 0;
    static constexpr int kFinished = 1;

    virtual ~IEditGamePlay() = default;

    // 0 under construction, 1 finished (4 before the first decision).
    virtual int activeState() const = 0;
    virtual double timeRemain() const { return 0; }
    virtual bool isTapToFinishVisible() const { return false; }
    virtual void hideTapToFinishPopUp() { }
    virtual void showTapToFinishPopUpinView(BuildingView* view) { (void)view; }
    virtual bool hasTimeCrystalToolTip() const { return false; }
    virtual void hideTimeCrystalToolTip() { }
    virtual void showTimeCrystalToolTip(BuildingView* view, View* superView)
    {
        (void)view;
        (void)superView;
    }
    virtual bool hasUpgradeTooltip() const { return false; }
    virtual View* upgradeTooltipView() const { return nullptr; }
    virtual void adjustBuildingUpgradeTooltip() { }
    virtual void removeBuildingUpgradeTooltip() { }
    // The finish request.
    virtual void setStateOfBuilding(int state) { (void)state; }
};

} // namespace tessaly
