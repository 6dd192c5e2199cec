#pragma once

#include "foundation/Value.h"
#include "shell/BasePanel.h"
#include "shell/settings/SettingsMenuViewController.h"

#include <memory>

namespace tessaly {

class ActionManagerDelegate;
class Button;
class KIVUser;
class Label;
class SocialUser;
class View;

// Who hears the bind answer of the first Facebook login popup: the popup's "Delegate" entry.
class ActionDelegateRecord : public Record {
public:
    static constexpr const char* kClassName = "ActionDelegate";

    std::weak_ptr<ActionManagerDelegate> delegate;

    static Value toValue(std::weak_ptr<ActionManagerDelegate> delegate);
    static std::weak_ptr<ActionManagerDelegate> from(const Value& value);
};

// The first Facebook login of a device: bind the Facebook account to this game (type 1), load the
// game that account already has (type 2), or play on as a new user of that account (type 3).
// Data: "type", "Delegate", "user" (the Facebook user), "title", "message", "LeftButtonText",
// "RightButtonText" and, for type 2, "level". Continue binds through the server (type 1), or
// stores the account as the device's and ends the program so that the next start loads its game;
// exit and close log out of Facebook.
class FirstFacebookLoginPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "FirstFacebookLoginPopUp";
    static constexpr int kBindType = 1;
    static constexpr int kLoadGameType = 2;
    static constexpr int kNewGameUserType = 3;
    static constexpr int kBindActionId = 10022;

    FirstFacebookLoginPopUp();
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }
    // The popup that ends the program is not replaced by another first-login popup.
    bool refusesReplacement() const override { return m_ending; }

    void continueButtonClicked();
    void exitButtonClicked();
    void closeButtonClicked();

    int type() const { return m_type; }

    std::shared_ptr<Label> titleText, messageText, levelText, nameText;
    std::shared_ptr<View> profileImageView;
    std::shared_ptr<Button> exitButton, continueButton, closeButton;

private:
    void logOutAndClose();

    int m_type = kBindType;
    std::shared_ptr<KIVUser> m_user;
    // The account's picture arrives through it.
    std::shared_ptr<SocialUser> m_person;
    std::weak_ptr<ActionManagerDelegate> m_delegate;
    bool m_ending = false;
};

} // namespace tessaly
