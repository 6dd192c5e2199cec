#pragma once

#include "quests/HudTooltipController.h"

namespace tessaly {

// The reputation bar's tooltip: the reputation the next scene needs, with how reputation grows
// and what it brings.
class ReputionTooltipController : public HudTooltipController {
public:
    static constexpr const char* kClassName = "ReputionTooltipController";

    ReputionTooltipController();
    void loadView() override;
    void updateReputationText(std::string text) { setMainText(reputationLabel, std::move(text)); }

    std::shared_ptr<Label> reputationLabel, m_incres, m_cons;
};

} // namespace tessaly
