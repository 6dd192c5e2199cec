#pragma once

#include "ui/ViewController.h"

namespace tessaly {

// The information view shown in a popover: a clear view of a fixed frame.
class InfoViewController : public ViewController {
public:
    static Rect frame() { return { 115, 40, 320, 150 }; }

    InfoViewController() = default;
    void loadView() override;
};

} // namespace tessaly
