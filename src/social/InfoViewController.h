#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class Label;

// The information popover of the Facebook invite page: one text on a clear view of 320 x 150
// points at (115, 40).
class InfoViewController : public ViewController {
public:
    static constexpr const char* kTexts = "FacebookInvite";
    static constexpr int kInfoTextKey = 22;

    void loadView() override;

    std::shared_ptr<Label> infoText;
};

} // namespace tessaly
