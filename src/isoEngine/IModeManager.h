#pragma once

#include <cstdint>

namespace tessaly {

class BuildingController;

// What the engine reads of the garden's edit-mode state machine.
class IModeManager {
public:
    // `currentMode`: the garden mode.
    static constexpr std::int32_t kModeCreate = 0;
    static constexpr std::int32_t kModeEdit = 4;
    static constexpr std::int32_t kModeNormal = 8;
    static constexpr std::int32_t kModeInventory = 16;
    // `visiblePopup`: the garden popover on screen.
    static constexpr std::int32_t kPopupNone = 0;
    static constexpr std::int32_t kPopupPlacement = 2;
    static constexpr std::int32_t kPopupEdit = 4;

    virtual ~IModeManager() = default;

    virtual std::int32_t currentMode() const = 0;
    virtual std::int32_t visiblePopup() const = 0;
    // A listed building has just left the world (it is no longer listed; the pointer is for
    // comparison only): a machine holding it as its selection lets it go.
    virtual void buildingRemoved(const BuildingController* building) { (void)building; }
};

} // namespace tessaly
