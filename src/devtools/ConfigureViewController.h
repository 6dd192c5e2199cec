#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class Label;
class TextField;

// The scene viewer's base address: typed in, saved under "savedURL", and the scene list marked
// for reading again.
class ConfigureViewController : public ViewController {
public:
    static constexpr const char* kLayoutName = "ConfigureViewController";

    ConfigureViewController();
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }
    // An empty field changes nothing.
    void saveClicked();

    std::shared_ptr<TextField> input;
    std::shared_ptr<Label> display;
};

} // namespace tessaly
