#pragma once

#include "ui/Geometry.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>

namespace tessaly {

class BuildingView;
class View;

// A small button over a crystal building in the garden; a tap opens the building's upgrade
// popup (the building's controller says how, through `pressed`).
class TimeCrystalToolTip : public ViewController {
public:
    static constexpr const char* kLayoutName = "TimeCrystalToolTip";

    explicit TimeCrystalToolTip(std::function<void()> pressed);

    // Puts the tooltip's bottom centre on the building's popover anchor in the layer.
    void showPopoverinView(const BuildingView& building, View& superView);
    void showPopoverAt(Point anchor, View& superView);
    void hidePopUp();
    void tooltipPressed();

private:
    std::function<void()> m_pressed;
};

} // namespace tessaly
