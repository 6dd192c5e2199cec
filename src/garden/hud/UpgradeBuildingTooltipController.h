#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class Label;

// The upgrade popup's help: a popover with one explanatory text.
class UpgradeBuildingTooltipController : public ViewController {
public:
    static constexpr const char* kClassName = "UpgradeBuildingTooltipController";

    struct Origin {
        double x, y;
    };
    static Origin origin(bool pad) { return pad ? Origin { 490, 200 } : Origin { 480, 78 }; }

    UpgradeBuildingTooltipController();
    // Loads the layout at its place with the panel's own text; false when it cannot be loaded.
    bool init();
    void updateLabelText(const std::string& text);

    std::shared_ptr<Label> label;
};

} // namespace tessaly
