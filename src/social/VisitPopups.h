#pragma once

#include "shell/BasePanel.h"

#include <memory>

namespace tessaly {

class Button;
class Label;

// The loading popup of a garden switch; its data key "desc" is the text.
class VisitGardenPopup : public BasePanel {
public:
    static constexpr const char* kClassName = "VisitGardenPopup";

    VisitGardenPopup();
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    std::shared_ptr<Label> descText;
};

// The visit reward: the neighbour's garden, the message and the experience, silver and energy
// the visit brought.
class RewardVisitNeighbourPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "RewardVisitNeighbourPopUp";
    static constexpr const char* kLayoutName = "RewardVisitNeighbourPopup";

    RewardVisitNeighbourPopUp();
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    std::shared_ptr<Label> messageText, titleText, smallTitleText, xpText, coinText, enegryText;
    std::shared_ptr<Button> buttonClose, buttonCancle;
};

} // namespace tessaly
