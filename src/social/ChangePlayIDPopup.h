#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "ui/TextField.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class Label;

// The popup in which the player picks a new play ID (at most 15 characters, any characters).
// A blank ID is refused at once; otherwise the server is asked ("user.setPlayID") with the
// buttons disabled until it answers. A refusal closes the popup and the server's message shows.
class ChangePlayIDPopup : public BasePanel, public TextFieldDelegate, public ActionManagerDelegate {
public:
    static constexpr const char* kClassName = "ChangePlayIDPopup";
    static constexpr int kChangePlayIdActionId = 123187;
    static constexpr std::size_t kMaxLength = 15;

    ChangePlayIDPopup();
    bool init() override;

    void submitButtonClicked();
    void closeButtonClicked();
    void cancleButtonClicked();

    bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) override;
    bool textFieldShouldReturn(TextField& field) override;

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    std::shared_ptr<TextField> newPlayIDTextField;
    std::shared_ptr<Button> submitButton, closeButton, cancleButton;
    std::shared_ptr<Label> messageText, headerText;

private:
    void setButtonsEnabled(bool enabled);
};

} // namespace tessaly
