#pragma once

#include "quests/HudTooltipController.h"

namespace tessaly {

// The experience bar's tooltip: the experience still missing to the next level over a fixed
// explanation.
class XPTooltipController : public HudTooltipController {
public:
    static constexpr const char* kClassName = "XPTooltipController";

    XPTooltipController();
    void loadView() override;
    void updateExperienceText(std::string text) { setMainText(xpLabel, std::move(text)); }

    std::shared_ptr<Label> xpLabel, m_info;
};

} // namespace tessaly
