/*
 * A shared base lays out and fills the panel, and each subclass supplies its own id and forwards
 * its own update method to setTooltipText().
 */
#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class Label;

// The small panels the top bar's fills open: one label on a rounded panel, placed under the
// bar that opened it.
class GardenTooltipController : public ViewController {
public:
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 64;

    GardenTooltipController(std::string accessibilityId, double x);
    void loadView() override;
    void setTooltipText(std::string text);
    const std::string& text() const { return m_text; }
    // Null until loadView() has built the panel; text() answers before that too.
    const std::shared_ptr<Label>& label() const { return m_label; }

private:
    std::string m_accessibilityId;
    // The wished left edge, in points; loadView() clamps it to the screen, so the panel may stand
    // elsewhere.
    double m_x;
    std::string m_text;
    // Kept beside the view tree so that later texts reach the label without a search.
    std::shared_ptr<Label> m_label;
};

class EnergyTooltipController : public GardenTooltipController {
public:
    explicit EnergyTooltipController(double x);
    void updateEnergyText(std::string text) { setTooltipText(std::move(text)); }
};

class XPTooltipController : public GardenTooltipController {
public:
    explicit XPTooltipController(double x);
    void updateExperienceText(std::string text) { setTooltipText(std::move(text)); }
};

class ReputionTooltipController : public GardenTooltipController {
public:
    explicit ReputionTooltipController(double x);
    void updateReputationText(std::string text) { setTooltipText(std::move(text)); }
};

} // namespace tessaly
