/*
 * Fills both labels when the view loads; the time text is stored apart from its label, so one set
 * earlier still appears.
 */
#include "quests/EnergyTooltipController.h"

#include "ui/Label.h"

namespace tessaly {

namespace {

// Zero size is a placeholder: loadTooltip puts in the layout's own.
const Rect kEnergyTooltipFrame { 10, 30, 0, 0 };

} // namespace

EnergyTooltipController::EnergyTooltipController()
    : HudTooltipController(kClassName)
{
    outlet("energyLabel", energyLabel);
    outlet("m_info", m_info);
}

void EnergyTooltipController::loadView()
{
    loadTooltip(kClassName, kEnergyTooltipFrame, true);
    if (m_info)
        m_info->setText(tooltipText(kClassName, 1));
    if (energyLabel)
        energyLabel->setText(text());
}

} // namespace tessaly
