/*
 * Carries a play ID change from typing to the server's answer. Each edit passes
 * shouldChangeCharactersInRange, which caps the length and switches the submit button; submitting
 * trims the text and starts a ChangePlayIDAction with this popup as its delegate. Success stores
 * the returned user, announces the new ID and closes the popup; failure just closes it. Neither
 * path enables the buttons again, since the popup is finished by then.
 */
#include "social/ChangePlayIDPopup.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/player/UserModel.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "social/SocialActions.h"
#include "social/SocialPopups.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Trims both ends and keeps inner blanks: in " ab c " first is 1 and last is 4, so 4 - 1 + 1 = 4
// characters, "ab c", remain. Text of blanks alone gives an empty string.
std::string trimmedPlayId(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

ChangePlayIDPopup::ChangePlayIDPopup()
{
    outlet("newPlayIDTextField", newPlayIDTextField);
    outlet("submitButton", submitButton);
    outlet("closeButton", closeButton);
    outlet("cancleButton", cancleButton);
    outlet("messageText", messageText);
    outlet("headerText", headerText);
    action("submitButtonClicked:", [this](Control&) { submitButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
    action("cancleButtonClicked:", [this](Control&) { cancleButtonClicked(); });
}

bool ChangePlayIDPopup::init()
{
    BasePanel::init();
    if (!loadLayout(kClassName))
        return false;
    centreViewOnScreen();
    newPlayIDTextField->setAutocorrection(false);
    newPlayIDTextField->setDelegate(
        std::weak_ptr<TextFieldDelegate>(std::dynamic_pointer_cast<ChangePlayIDPopup>(shared_from_this())));
    newPlayIDTextField->becomeFirstResponder();
    ViewManager::setCustomFontAndShadow(*view());
    submitButton->setEnabled(false);
    headerText->setText(panelText(1, kClassName));
    messageText->setText(panelText(2, kClassName));
    cancleButton->setTitle(panelText(3, kClassName));
    submitButton->setTitle(panelText(4, kClassName));
    return true;
}

bool ChangePlayIDPopup::shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement)
{
    // This runs before the edit is applied, so the resulting length is worked out: 15 characters
    // with 3 replaced by 5 would make 17, which is refused. The min keeps the unsigned subtraction
    // from wrapping when the range is longer than the text. Blanks count here, so they enable the
    // button; submitButtonClicked refuses them after trimming.
    const std::size_t current = TextField::characterCount(field.text());
    const std::size_t length = current - std::min(range.length, current) + TextField::characterCount(replacement);
    submitButton->setEnabled(length != 0);
    return length <= kMaxLength;
}

bool ChangePlayIDPopup::textFieldShouldReturn(TextField& field)
{
    field.resignFirstResponder();
    return false;
}

void ChangePlayIDPopup::setButtonsEnabled(bool enabled)
{
    for (const auto& button : { cancleButton, submitButton, closeButton })
        if (button)
            button->setEnabled(enabled);
}

void ChangePlayIDPopup::submitButtonClicked()
{
    const std::string playId = trimmedPlayId(newPlayIDTextField->text());
    if (playId.empty()) {
        GenericPopUp::open({ Value::dictionary({ { "style", 0 }, { "title", panelText(5, kClassName) },
                                 { "message", panelText(6, kClassName) }, { "button1Text", panelText(7, kClassName) },
                                 { "popupSize", "small" } }),
            false });
        return;
    }
    auto self = std::dynamic_pointer_cast<ChangePlayIDPopup>(shared_from_this());
    server().actions()->execute<ChangePlayIDAction>(
        kChangePlayIdActionId, std::weak_ptr<ActionManagerDelegate>(self), { .newPlayId = playId });
    newPlayIDTextField->resignFirstResponder(true);
    // With all three buttons off, the player can neither submit twice nor close the popup by a
    // button while the answer is pending.
    setButtonsEnabled(false);
}

void ChangePlayIDPopup::closeButtonClicked()
{
    // This reference keeps the popup alive until the method returns, even if close drops the last
    // other owner. Both answer handlers do the same.
    auto self = shared_from_this();
    newPlayIDTextField->resignFirstResponder(true);
    close();
}

void ChangePlayIDPopup::cancleButtonClicked()
{
    closeButtonClicked();
}

void ChangePlayIDPopup::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId != kChangePlayIdActionId)
        return;
    auto self = shared_from_this();
    // The user is stored before the notification goes out, so that observers reading the play ID
    // get the new one.
    storeSimpleUserOf(server(), object);
    if (auto user = server().user())
        NotificationCenter::defaultCenter().post(user->getNotificationNameFromProperties("playID#"));
    SocialPopups::showSuccessPlayIDPopUp();
    close();
}

bool ChangePlayIDPopup::executionFailedWithActionId(int actionId, const Value& object)
{
    TRACE_LINE(kTraceWarn, "the play ID was refused: {}", object["errorVO"].describe());
    auto self = shared_from_this();
    close();
    return false;
}

} // namespace tessaly
