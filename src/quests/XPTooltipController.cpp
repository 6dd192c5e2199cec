/*
 * Loads the experience tooltip into a frame chosen by device, 315 by 140 on a pad and 519 by 193
 * otherwise, then fills whichever of its two labels are bound.
 */
#include "quests/XPTooltipController.h"

#include "server/modelInterface/ProgramSettings.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

const Rect kXPTooltipPadFrame { 370, 30, 315, 140 };
const Rect kXPTooltipPhoneFrame { 325, 30, 519, 193 };

} // namespace

XPTooltipController::XPTooltipController()
    : HudTooltipController(kClassName)
{
    outlet("xpLabel", xpLabel);
    outlet("m_info", m_info);
}

void XPTooltipController::loadView()
{
    loadTooltip(kClassName, ProgramSettings::isPadDevice() ? kXPTooltipPadFrame : kXPTooltipPhoneFrame, false);
    if (m_info)
        m_info->setText(tooltipText(kClassName, 1));
    if (xpLabel)
        xpLabel->setText(text());
}

} // namespace tessaly
