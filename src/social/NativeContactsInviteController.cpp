/*
 * Gets the address-book contacts from KIV, shows them in a tile grid and mails an invitation to
 * the ones picked. create builds the object and runs init, which loads the layout, registers for
 * two notifications and requests the contacts. loadUserData handles that answer, and
 * sendButtonClicked starts the second request, which inviteSendToUsers finishes. Both requests
 * share operationKey, so only the answer to the latest one is accepted. nativeContactArray holds
 * the full filtered list, while m_shown is the part now in the grid.
 */
#include "social/NativeContactsInviteController.h"
#include "social/InviteRules.h"

#include "foundation/DeviceInfo.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/ISocialManagerHost.h"
#include "social/InviteSupport.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "social/SocialUser.h"
#include "social/UserTileView.h"
#include "social/network/KIV.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableView.h"
#include "ui/View.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr const char* kContactsTexts = "NativeContactsInvite";
constexpr const char* kContactsButtonImage = "btn_green24x24.png";

} // namespace

// The outlets and the button action are bound by name here because init passes this object to the
// layout loader as owner, so the names must exist before that call.
NativeContactsInviteController::NativeContactsInviteController(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
    outlet("view", view);
    outlet("inviteIncentive", inviteIncentive);
    outlet("noFriendsLeft", noFriendsLeft);
    outlet("tapToIvite", tapToIvite);
    outlet("sendButton", sendButton);
    outlet("searchField", searchField);
    action("sendButtonClicked:", [this](Control&) { sendButtonClicked(); });
}

std::shared_ptr<NativeContactsInviteController> NativeContactsInviteController::create(std::weak_ptr<ViewManager> views)
{
    // The constructor is private, so std::make_shared cannot reach it. init runs afterwards
    // because it calls shared_from_this, which needs an owning shared_ptr to exist already.
    auto section
        = std::shared_ptr<NativeContactsInviteController>(new NativeContactsInviteController(std::move(views)));
    if (!section->init())
        return nullptr;
    return section;
}

NativeContactsInviteController::~NativeContactsInviteController()
{
    // Removes both observers that init registered with this object as their key.
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool NativeContactsInviteController::init()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view) {
        TRACE_LINE(kTraceErr, "the contacts section has no layout: {}", loaded ? "no view" : loaded.error());
        return false;
    }
    const bool pad = DeviceInfo::current()->isPad();
    setTileViews(m_views);
    // A failure here returns before the observers are registered and the contacts requested, and
    // create then yields null.
    if (!initializeTableView(*view, pad ? 5 : 3, pad ? 64 : 100, 430, pad ? 100 : 150, UserTileView::kClassName))
        return false;
    auto rules = inviteRulesOf(server());
    // The reward text is added only when the rules are present and report more than zero left for
    // this event; otherwise inviteIncentive gets no subview.
    if (rules && rules->getIcentiveLeftFor(std::string(kIncentiveEvent)) > 0)
        if (auto reward = SocialManager::getInviteIncentiveText(server(), kIncentiveEvent))
            inviteIncentive->addSubview(reward);
    ViewManager::setCustomFont(*view);
    if (auto image = Image::namedUncached(kContactsButtonImage))
        sendButton->setBackgroundImage(image->stretchable(10, 10));
    tapToIvite->setText(BasePanel::panelText(1, kContactsTexts));
    noFriendsLeft->setText(BasePanel::panelText(2, kContactsTexts));
    sendButton->setTitle(BasePanel::panelText(3, kContactsTexts));
    searchField->setPlaceholder(BasePanel::panelText(4, kContactsTexts));
    // Whether anyone can be invited is unknown until loadUserData runs, so the label and the send
    // button start hidden while tapToIvite is left as the layout has it.
    noFriendsLeft->setHidden(true);
    sendButton->setHidden(true);

    auto& centre = NotificationCenter::defaultCenter();
    // The observers capture a weak pointer. A strong one would let the notification centre keep
    // the section alive, and the destructor that removes the observers would never run.
    std::weak_ptr<NativeContactsInviteController> weak
        = std::static_pointer_cast<NativeContactsInviteController>(shared_from_this());
    centre.addObserver(KIV::kGetFriendsComplete, nullptr, this, [weak](const Notification& n) {
        if (auto section = weak.lock())
            section->loadUserData(n);
    });
    centre.addObserver(KIV::kSendInviteComplete, nullptr, this, [weak](const Notification& n) {
        if (auto section = weak.lock())
            section->inviteSendToUsers(n);
    });
    searchField->setDelegate(std::weak_ptr<TextFieldDelegate>(weak.lock()));
    SocialManager::sharedInstance()->getKivUserCall = false;
    // The key identifies this request; loadUserData compares each answer with it.
    operationKey = KIV::sharedInstance().getFriendsFromProviders(KIV::kAddressBook, 1, "");
    return true;
}

// Picks one provider's part out of a combined result. It can be null, so both callers test it
// before reading.
std::shared_ptr<KIVResult> NativeContactsInviteController::unpackKIVResultForProvider(
    int provider, const KIVResult& metaResult)
{
    return metaResult.resultForProvider(provider);
}

void NativeContactsInviteController::loadUserData(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    // The notification reaches every observer whichever request caused it, so an answer with
    // another key, or one arriving when no key is held, is dropped.
    if (!result || !operationKey || result->operationKey != operationKey)
        return;
    auto entry = unpackKIVResultForProvider(KIV::kAddressBook, *result);
    const Value users = entry ? entry->objectForKey(Value(KIVResult::kUsersKey)) : Value();
    // With no user list only the hint is hidden; the noFriendsLeft label and the send button keep
    // their state, which on a first load is hidden.
    if (!users.isArray() || users.size() == 0) {
        tapToIvite->setHidden(true);
        return;
    }
    auto manager = SocialManager::sharedInstance();
    nativeContactArray.clear();
    for (const Value& item : users.items()) {
        auto user = KIVUser::from(item);
        if (!user)
            continue;
        auto person = SocialUser::initWithKIVuser(user);
        // A contact is kept only if the manager reports no invite data for it and it has an e-mail
        // entry. The manager is asked first, so that call runs for each decoded user, including
        // those without e-mail.
        if (!manager->getAndUpdateUserInviteData(*user) && user->getContactDataForCommunicationType(KIVUser::kEmail))
            nativeContactArray.push_back(person);
    }
    // Taken from the full list, not from the search result. With three contacts the button and the
    // hint show and the label hides; with none it is the reverse.
    const bool any = !nativeContactArray.empty();
    noFriendsLeft->setHidden(any);
    sendButton->setHidden(!any);
    tapToIvite->setHidden(!any);
    showContacts(nativeContactArray);
}

// Takes the list by value, so nativeContactArray stays whole when the shown list is narrowed.
void NativeContactsInviteController::showContacts(std::vector<std::shared_ptr<SocialUser>> people)
{
    invite::showPeople(*this, m_shown, std::move(people));
}

std::string NativeContactsInviteController::createEmail() const
{
    auto game = server().model<GameModel>();
    auto rules = inviteRulesOf(server());
    std::string mission = kNoMission;
    // A mission named "m12" is looked up as "m12.title", and the key itself is used if no text is
    // found. Without a current mission, or with an empty name, kNoMission stands in.
    if (game && game->currentMission && game->currentMission->name && !game->currentMission->name->empty()) {
        const std::string key = fmt::format("{}.title", *game->currentMission->name);
        mission = UITextManager::getMissionTextByKey(key).value_or(key);
    }
    int level = 0;
    if (auto user = server().user(); user && user->currentLevelDefinition())
        level = intValueOf(user->currentLevelDefinition()->level);
    std::string text = rules ? rules->emailContent.value_or("") : std::string();
    // The level goes in before the mission, so a "%level%" inside a mission title is not replaced.
    // For example, "Level %level%: %mission%" at level 7 without a mission gives "Level 7: my next
    // mission". Without a user level the number is 0.
    text = replaceAll(text, "%level%", fmt::format("{}", level));
    text = replaceAll(text, "%mission%", mission);
    return "<html><body>" + text + "</body></html>";
}

void NativeContactsInviteController::sendButtonClicked()
{
    // The list must outlive this call: inviteSendToUsers reads it when the answer arrives. It is
    // filled in step with recipients, so both describe the same people.
    sendListSocialUser.clear();
    std::vector<std::shared_ptr<KIVUser>> recipients;
    // Only the contacts shown count: one hidden by the search is not sent.
    for (const auto& person : m_shown)
        if (person && person->selected && person->user) {
            sendListSocialUser.push_back(person);
            recipients.push_back(person->user);
        }
    if (!recipients.empty()) {
        auto rules = inviteRulesOf(server());
        auto post = std::make_shared<KIVPostInfo>();
        post->subject = rules ? rules->emailSubject.value_or("") : std::string();
        post->body = createEmail();
        post->date = RunLoop::main().now();
        auto info = std::make_shared<KIVInviteInfo>();
        info->postInfo = post;
        // Without an installed host the invitation is still sent, with imageData left at its
        // default.
        if (auto host = ISocialManagerHost::installed())
            info->imageData = host->gardenImagePng();
        info->imageMimeType = "image/png";
        info->imageName = "MyGarden";
        // Replaces the key of the contacts request, so a contacts answer still under way no longer
        // matches and is ignored.
        operationKey = KIV::sharedInstance().sendInviteToUsers(recipients, KIVUser::kEmail, info);
    }
    // Stands outside the condition, so a click with nobody picked is passed on too.
    invite::track({ "social_contacts", "social_invite", true, std::nullopt, true });
}

void NativeContactsInviteController::inviteSendToUsers(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    if (!result || !operationKey || result->operationKey != operationKey)
        return;
    auto entry = unpackKIVResultForProvider(KIV::kAddressBook, *result);
    const int code = entry ? entry->errorCode : 0;
    if (code == 0) {
        auto manager = SocialManager::sharedInstance();
        int invited = 0;
        for (const auto& person : sendListSocialUser) {
            if (!person || !person->user)
                continue;
            // The flag is set before the user is handed to setUserInviteData, so the manager
            // receives it already marked as invited.
            person->user->invited = true;
            manager->setUserInviteData(*person->user);
            ++invited;
        }
        // The reward value is the number of people marked above: four recipients give 4. The
        // section passes itself as a weak delegate, so the pending action does not keep it alive.
        server().actions()->execute<CollectRewardAction>(kRewardActionId,
            std::weak_ptr<ActionManagerDelegate>(
                std::static_pointer_cast<NativeContactsInviteController>(shared_from_this())),
            { .event = kRewardEvent, .value = invited });
    } else if (code != kComposerCancelled) {
        // Code 6, the cancelled composer, passes silently; any other non-zero code is logged, and
        // neither marks anyone as invited.
        TRACE_LINE(kTraceWarn, "the invitation e-mail was not sent: code {}", code);
    }
    // Runs for success, cancel and failure alike.
    tableView()->reloadData();
}

void NativeContactsInviteController::applySearch(const std::string& text)
{
    // Each search starts from the full list, not from the last result, so shortening the text can
    // bring contacts back. The selected flag sits on the shared SocialUser, so a pick survives
    // being filtered out.
    showContacts(invite::matchingNames(nativeContactArray, text));
}

ServerSession& NativeContactsInviteController::server() const
{
    return ViewManager::serverOf(m_views);
}

} // namespace tessaly
