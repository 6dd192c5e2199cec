/*
 * Builds the top bar's tooltips, a rounded panel holding one centred label, and lets three thin
 * subclasses differ only by accessibility id. Text may arrive before or after the view exists: it
 * is stored first, and loading the view picks up what was stored.
 */
#include "garden/hud/GardenTooltips.h"

#include "shell/ViewManager.h"
#include "ui/Label.h"

#include <algorithm>

namespace tessaly {

namespace {

// Under the top bar and its name ribbon, inside the screen whatever bar opened it.
constexpr double kTooltipTop = 90;

} // namespace

GardenTooltipController::GardenTooltipController(std::string accessibilityId, double x)
    : m_accessibilityId(std::move(accessibilityId))
    , m_x(x)
{
}

void GardenTooltipController::loadView()
{
    // The largest x that keeps the panel 8 points inside the right edge. At a width of 1024 it is
    // 1024 - 300 - 8 = 716, so an x of 900 becomes 716 and 0 becomes 8. std::clamp needs right to
    // be at least 8, hence a screen of 316 points or more.
    const double right = ViewManager::screenWidthPoints() - kWidth - 8;
    auto panel = std::make_shared<View>(Rect { std::clamp(m_x, 8.0, right), kTooltipTop, kWidth, kHeight });
    panel->setBackgroundColor(Color::rgba(0.23, 0.15, 0.08, 0.94));
    panel->setCornerRadius(10);
    panel->setAccessibilityIdentifier(m_accessibilityId);
    m_label = std::make_shared<Label>(Rect { 10, 4, kWidth - 20, kHeight - 8 });
    m_label->setNumberOfLines(2);
    m_label->setTextColor(Color::whiteColor());
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setFont(Font { ViewManager::kGameFont, 16 });
    m_label->setAccessibilityIdentifier(m_accessibilityId + "Text");
    m_label->setText(m_text);
    panel->addSubview(m_label);
    setView(panel);
}

void GardenTooltipController::setTooltipText(std::string text)
{
    m_text = std::move(text);
    // The label is null until loadView() runs, which then applies the stored text.
    if (m_label)
        m_label->setText(m_text);
}

EnergyTooltipController::EnergyTooltipController(double x)
    : GardenTooltipController("energyTooltip", x)
{
}

XPTooltipController::XPTooltipController(double x)
    : GardenTooltipController("xpTooltip", x)
{
}

ReputionTooltipController::ReputionTooltipController(double x)
    : GardenTooltipController("reputationTooltip", x)
{
}

} // namespace tessaly
