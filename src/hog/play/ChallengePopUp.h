#pragma once

#include "shell/BasePanel.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class Button;
class Label;

// Asks whether to challenge a neighbour to beat the player's score on the current scene.
class ChallengePopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "ChallengePopUp";
    static constexpr const char* kLayoutName = "ChallengeViewPopup";
    static constexpr const char* kCheckPicture = "icon_check35x35.png";

    ChallengePopUp();

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void challengeButtonClicked();
    void cancleButtonClicked() { close(); }
    void closeButtonClicked() { close(); }

    Value dataDict;
    std::int32_t uid = 0;
    // The row's button, marked when the challenge goes out; set by the panel that opened this.
    std::weak_ptr<Button> uiBtnUpdate;
    std::shared_ptr<Label> headerText, messageText;
    std::shared_ptr<View> picView;
    std::shared_ptr<Button> challengeButton, cancleButton;
};

} // namespace tessaly
