/*
 * Runs a popup whose content arrives as one dictionary value and whose buttons decide which
 * Facebook account the device goes on with. initWithDict reads that dictionary into the members,
 * and the button handlers afterwards work from those members. Continue branches on the type:
 * binding starts a server action that carries the delegate and closes the popup, while the other
 * types write the account id to the user defaults and end the process. The two remaining buttons
 * share one path that logs out and closes.
 */
#include "social/FirstFacebookLoginPopUp.h"

#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "server/Backend/ProcessExit.h"
#include "server/Logger/TraceLog.h"
#include "server/Logger/TraceMasking.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/ViewManager.h"
#include "social/InviteSupport.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "social/SocialUser.h"
#include "social/network/KIV.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace tessaly {

namespace {

// Gives an empty string when the data is no dictionary or lacks the key, so a popup opened through
// init() gets blank texts.
std::string firstLoginEntry(const Value& data, const char* key)
{
    const Value* entry = data.isDictionary() ? data.find(key) : nullptr;
    return entry ? stringValueOf(*entry) : std::string();
}

} // namespace

// The delegate travels inside the popup's dictionary, which holds values, so it is wrapped in a
// record. The record keeps it weak: opening the popup does not prolong the delegate's life.
Value ActionDelegateRecord::toValue(std::weak_ptr<ActionManagerDelegate> delegate)
{
    auto record = std::make_shared<ActionDelegateRecord>();
    record->delegate = std::move(delegate);
    return Value::object(kClassName, Dictionary {}, record);
}

std::weak_ptr<ActionManagerDelegate> ActionDelegateRecord::from(const Value& value)
{
    auto record = value.recordAs<ActionDelegateRecord>();
    // A value that carries no such record gives an empty pointer.
    return record ? record->delegate : std::weak_ptr<ActionManagerDelegate>();
}

FirstFacebookLoginPopUp::FirstFacebookLoginPopUp()
{
    outlet("titleText", titleText);
    outlet("messageText", messageText);
    outlet("levelText", levelText);
    outlet("nameText", nameText);
    outlet("profileImageView", profileImageView);
    outlet("exitButton", exitButton);
    outlet("continueButton", continueButton);
    outlet("closeButton", closeButton);
    action("continueButtonClicked:", [this](Control&) { continueButtonClicked(); });
    action("exitButtonClicked:", [this](Control&) { exitButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool FirstFacebookLoginPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    // Loading the layout fills the outlets registered in the constructor, so it has to come before
    // the first use of a label or button below.
    if (!loadLayout(kClassName))
        return false;
    if (data.isDictionary()) {
        if (const Value* type = data.find("type"))
            m_type = intValueOf(*type);
        if (const Value* user = data.find("user"))
            m_user = KIVUser::from(*user);
        if (const Value* delegate = data.find("Delegate"))
            m_delegate = ActionDelegateRecord::from(*delegate);
    }
    titleText->setText(firstLoginEntry(data, "title"));
    messageText->setText(firstLoginEntry(data, "message"));
    exitButton->setTitle(firstLoginEntry(data, "LeftButtonText"));
    continueButton->setTitle(firstLoginEntry(data, "RightButtonText"));
    const std::string level = firstLoginEntry(data, "level");
    levelText->setText(level);
    levelText->setHidden(level.empty());
    if (m_user) {
        m_person = SocialUser::initWithKIVuser(m_user);
        m_person->getProfilePicture(profileImageView);
        if (nameText)
            m_person->getProfileName(nameText);
    }
    ViewManager::setCustomFontAndShadow(*view());
    centreViewOnScreen();
    return true;
}

void FirstFacebookLoginPopUp::continueButtonClicked()
{
    // close() may drop the last outside reference to the popup, so this one keeps the object alive
    // until the handler returns.
    auto self = shared_from_this();
    invite::track({ "first_facebook_login", "load", true, std::nullopt, true });
    const std::string facebookId = m_user ? m_user->userID : std::string();
    // The answer goes to the delegate under kBindActionId and not to the popup, which can
    // therefore close without waiting for it.
    if (m_type == kBindType) {
        server().actions()->execute<ChangeNetworkAction>(kBindActionId, m_delegate,
            { .networkId = facebookId, .networkType = SocialManager::getProviderString(KIV::kFacebook) });
        close();
        return;
    }
    if (facebookId.empty()) {
        TRACE_LINE(kTraceErr, "the first Facebook login popup has no Facebook user");
        close();
        return;
    }
    auto defaults = UserDefaults::standardUserDefaults();
    // Kept so that a failed write can be undone: either the earlier id is put back or, if there
    // was none, the key is removed. Otherwise a later synchronize could still store the account
    // the player did not get.
    const std::optional<Value> previous = defaults->objectForKey(SettingsMenuViewController::kFacebookIdKey);
    defaults->setString(facebookId, SettingsMenuViewController::kFacebookIdKey);
    if (Status written = defaults->synchronize(); !written) {
        // Ending now would bring the old game back at the next start: the player stays here.
        TRACE_LINE(kTraceErr, "the Facebook account could not be stored: {}", written.error());
        if (previous)
            defaults->setObject(*previous, SettingsMenuViewController::kFacebookIdKey);
        else
            defaults->removeObjectForKey(SettingsMenuViewController::kFacebookIdKey);
        close();
        return;
    }
    // The account's id is an identifier like the device's: the trace shows only its start.
    TRACE_LINE(kTraceInfo, "the device now plays the game of the Facebook account {}", maskedIdentifier(facebookId));
    // Set before the exit is requested, so that refusesReplacement() already answers true while
    // the program is ending.
    m_ending = true;
    // The next start loads the game of that Facebook account.
    ProcessExit::end(FatalCause::IdentityChanged);
}

void FirstFacebookLoginPopUp::exitButtonClicked()
{
    logOutAndClose();
}

void FirstFacebookLoginPopUp::closeButtonClicked()
{
    logOutAndClose();
}

// Both ways out are tracked as "skip". The account is logged out and its social users are removed
// before the popup closes.
void FirstFacebookLoginPopUp::logOutAndClose()
{
    auto self = shared_from_this();
    invite::track({ "first_facebook_login", "skip", true, std::nullopt, true });
    KIV::sharedInstance().logoutOfProviders(KIV::kFacebook);
    SocialManager::sharedInstance()->removeOldSocialUsers(KIV::kFacebook);
    close();
}

} // namespace tessaly
