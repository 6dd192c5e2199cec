#pragma once

#include "shell/BasePanel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessaly {

class Button;
class Label;

// Asks whether to challenge a neighbour to beat the player's score on the current scene.
class ChallengePopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "ChallengePopUp";
    static constexpr const char* kLayoutName = "ChallengeViewPopup";
    static constexpr const char* kCheckPicture = "icon_check35x35.png";

    struct Args {
        // The neighbour challenged and the question put.
        std::int32_t uid = 0;
        std::string message {};
        // The row's button, marked when the challenge goes out.
        std::weak_ptr<Button> rowButton {};
    };

    ChallengePopUp();

    bool init() override { return initWith({}); }
    bool initWith(const Args& args);
    void challengeButtonClicked();
    void cancleButtonClicked() { close(); }
    void closeButtonClicked() { close(); }

    std::int32_t uid = 0;
    std::weak_ptr<Button> uiBtnUpdate;
    std::shared_ptr<Label> headerText, messageText;
    std::shared_ptr<View> picView;
    std::shared_ptr<Button> challengeButton, cancleButton;
};

} // namespace tessaly
