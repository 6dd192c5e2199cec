#pragma once

#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <memory>

namespace tessaly {

class Button;
class Label;

// The confirmation that gifts or requests went out, opened by class name with {"title", "desc"}.
class GiftSentPopup : public BasePanel {
public:
    static constexpr const char* kClassName = names::kGiftSentPopup;
    static constexpr const char* kOkText = "ok";

    GiftSentPopup();
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    std::shared_ptr<Label> titleLabel, descLabel;
    std::shared_ptr<Button> okButton;
};

} // namespace tessaly
