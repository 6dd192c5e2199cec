#pragma once

#include "quests/HudTooltipController.h"

namespace tessaly {

// The energy bar's tooltip: the time to the next energy point (or that energy is full), which the
// top bar refreshes every second, over a fixed explanation.
class EnergyTooltipController : public HudTooltipController {
public:
    static constexpr const char* kClassName = "EnergyTooltipController";

    EnergyTooltipController();
    void loadView() override;
    void updateEnergyText(std::string text) { setMainText(energyLabel, std::move(text)); }

    std::shared_ptr<Label> energyLabel, m_info;
};

} // namespace tessaly
