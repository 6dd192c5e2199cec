#pragma once

#include "ui/Geometry.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class Label;

// The common part of the top bar's tooltips: the layout of the class's name, a clear background,
// the game font, a frame of the tooltip's own, and one main label that the bar fills.
class HudTooltipController : public ViewController {
public:
    // The main label's text as last set.
    const std::string& text() const { return m_text; }

protected:
    explicit HudTooltipController(std::string layoutName);
    // Loads the layout and places the view; a missing layout leaves an empty, placed view.
    void loadTooltip(const std::string& layoutName, Rect frame, bool keepLayoutSize);
    void setMainText(const std::shared_ptr<Label>& label, std::string text);
    static std::string tooltipText(const std::string& panel, int key);

private:
    std::string m_text;
};

} // namespace tessaly
