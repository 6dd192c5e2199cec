/*
 * Lets gesture code read and steer edit mode through IGardenEditState, with ModeManager only
 * forward-declared.
 */
#pragma once

#include "shell/gestures/IGardenEditState.h"

namespace tessaly {

class ModeManager;

// The gestures' view of the edit-mode machine.
class GardenEditStateLink final : public IGardenEditState {
public:
    explicit GardenEditStateLink(ModeManager& machine)
        : m_machine(machine)
    {
    }

    BuildingController* fakeBuilding() const override;
    int selectedBuildingIndex() const override;
    void setSelectedBuildingIndex(int index) override;
    std::int32_t visiblePopup() const override;
    void showAllUpgradeTooltips(bool show) override;

private:
    // A reference without ownership: the machine must outlive this link.
    ModeManager& m_machine;
};

} // namespace tessaly
