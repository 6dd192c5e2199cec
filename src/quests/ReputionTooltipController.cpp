/*
 * Fills the reputation tooltip's three labels when the view loads, with one frame for tablets and
 * another for phones.
 */
#include "quests/ReputionTooltipController.h"

#include "server/modelInterface/ProgramSettings.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

const Rect kReputationTooltipPadFrame { 645, 30, 345, 244 };
const Rect kReputationTooltipPhoneFrame { 520, 30, 345, 244 };

} // namespace

ReputionTooltipController::ReputionTooltipController()
    : HudTooltipController(kClassName)
{
    outlet("reputationLabel", reputationLabel);
    outlet("m_incres", m_incres);
    outlet("m_cons", m_cons);
}

void ReputionTooltipController::loadView()
{
    // Loading fills the outlets, so the labels can be set only after this call; a label the layout
    // lacks is skipped.
    loadTooltip(
        kClassName, ProgramSettings::isPadDevice() ? kReputationTooltipPadFrame : kReputationTooltipPhoneFrame, false);
    if (m_incres)
        m_incres->setText(tooltipText(kClassName, 1));
    if (m_cons)
        m_cons->setText(tooltipText(kClassName, 3));
    if (reputationLabel)
        reputationLabel->setText(text());
}

} // namespace tessaly
