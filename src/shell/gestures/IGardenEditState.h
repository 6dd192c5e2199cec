#pragma once

#include <cstdint>

namespace tessaly {

class BuildingController;

// What the garden's gestures read and write of the edit-mode state machine.
class IGardenEditState {
public:
    static constexpr std::int32_t kPopupPlacement = 2;

    virtual ~IGardenEditState() = default;

    // The ghost building being placed, or null.
    virtual BuildingController* fakeBuilding() const = 0;
    virtual int selectedBuildingIndex() const = 0;
    virtual void setSelectedBuildingIndex(int index) = 0;
    virtual std::int32_t visiblePopup() const = 0;
    // The upgrade tooltips hide while the camera moves.
    virtual void showAllUpgradeTooltips(bool show) { (void)show; }
};

} // namespace tessaly
