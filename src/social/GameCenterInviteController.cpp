/*
 * Runs the Game Center invite page on top of GameNetworkInvitePage: login, logout, choosing
 * friends and sending them invites. Login, logout and sending each start a KIV operation and store
 * its key in operationKey; the logout and invite handlers here ignore a result whose key differs.
 * Starting another operation therefore makes them disregard the earlier one's answer.
 * sendButtonClicked leaves the people it invited in sendListSocialUser, and inviteSendToUsers uses
 * that list to mark them and tell the game server.
 */
#include "social/GameCenterInviteController.h"

#include "foundation/RunLoop.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/InviteSupport.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "social/SocialUser.h"
#include "social/network/KIV.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"
#include "ui/TableView.h"

namespace tessaly {

namespace {

// The values are matched by position, so their order must follow that of the Network members.
constexpr GameNetworkInvitePage::Network kGameCenterNetwork { KIV::kGameCenter, "gamecenter", "join_gamecenter",
    "send_invite_gamecenter", "social_gamecenter", "GameCenter", GameCenterInviteController::kLayoutName,
    GameCenterInviteController::kTexts };

std::shared_ptr<KIVUser> gameCenterPlayer()
{
    // associatedProvider is a bit mask, so a user linked to further providers passes too. The
    // first match is taken, and null means that there is no current Game Center user.
    for (const auto& user : KIV::sharedInstance().getCurrentUsersForProviders(KIV::kGameCenter))
        if (user && (user->associatedProvider & KIV::kGameCenter))
            return user;
    return nullptr;
}

} // namespace

GameCenterInviteController::GameCenterInviteController(std::weak_ptr<ViewManager> views)
    : GameNetworkInvitePage(kGameCenterNetwork, std::move(views))
{
    outlet("gameCenterLoginView", gameCenterLoginView);
    outlet("gameCenterLoggedInView", gameCenterLoggedInView);
    outlet("gameCenterUserView", gameCenterUserView);
    outlet("gameCenterLogin", gameCenterLogin);
    outlet("gameCenterLogout", gameCenterLogout);
    outlet("sendButton", sendButton);
    action("gameCenterLoginButton:", [this](Control&) { gameCenterLoginButton(); });
    action("gameCenterLogoutButton:", [this](Control&) { gameCenterLogoutButton(); });
    action("sendButtonClicked:", [this](Control&) { sendButtonClicked(); });
}

std::shared_ptr<GameCenterInviteController> GameCenterInviteController::create(std::weak_ptr<ViewManager> views)
{
    // init runs once the shared_ptr owns the page. If it fails, the page is released on return, so
    // callers get either an initialised page or null.
    auto page = std::shared_ptr<GameCenterInviteController>(new GameCenterInviteController(std::move(views)));
    if (!page->init())
        return nullptr;
    return page;
}

bool GameCenterInviteController::init()
{
    // The count lives in the shared SocialManager and outlasts this page, so a selection left from
    // an earlier page must be cleared.
    SocialManager::sharedInstance()->numSelectedGCInvitingUsers = 0;
    // sendButton is tested separately because initPage is not given it.
    if (!initPage(gameCenterLoginView, gameCenterLoggedInView, gameCenterLogin, &gameCenterLogout) || !sendButton)
        return false;
    sendButton->setTitle(BasePanel::panelText(7, kTexts));
    // The cast turns a pointer to a member of this class into one of the base type. Calling
    // through it is valid only on an object that really is a GameCenterInviteController, so it
    // must not be registered for another page type.
    observe(KIV::kSendInviteComplete,
        static_cast<void (GameNetworkInvitePage::*)(const Notification&)>(
            &GameCenterInviteController::inviteSendToUsers));
    return true;
}

void GameCenterInviteController::loadUserData(const Notification& notification)
{
    // Reset before the base handles the notification, so that the count starts from zero for the
    // reloaded friends.
    SocialManager::sharedInstance()->numSelectedGCInvitingUsers = 0;
    GameNetworkInvitePage::loadUserData(notification);
}

void GameCenterInviteController::friendsShown(bool empty)
{
    // Nothing enables the logout again while the page lives.
    if (empty)
        gameCenterLogout->setEnabled(false);
}

void GameCenterInviteController::gameCenterLoginButton()
{
    // The sound hook is optional; login goes ahead without it or without a view manager.
    if (auto views = m_views.lock(); views && views->hooks().playSound)
        views->hooks().playSound(sounds::kButtonClickYes);
    // Tracks the tap, before the outcome of the login is known.
    invite::track({ network().trackContext, "social_login", true, std::string(network().trackLoginName), true });
    operationKey = KIV::sharedInstance().loginToProviders(KIV::kGameCenter, {});
}

void GameCenterInviteController::gameCenterLogoutButton()
{
    operationKey = KIV::sharedInstance().logoutOfProviders(KIV::kGameCenter);
}

void GameCenterInviteController::addNetworkAccounts()
{
    // Held weakly so that an action still under way does not keep a closed page alive.
    std::weak_ptr<ActionManagerDelegate> self
        = std::static_pointer_cast<GameCenterInviteController>(BaseGridView::shared_from_this());
    for (const auto& user : KIV::sharedInstance().getCurrentUsersForProviders(KIV::kGameCenter))
        if (user && (user->associatedProvider & KIV::kGameCenter))
            server().actions()->execute<AddNetworkAction>(
                kAddNetworkActionId, self, { .networkId = user->userID, .networkType = network().networkType });
}

void GameCenterInviteController::gameCenterLogoutComplete(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    // Drops results when this page has started no operation, and those that belong to a different
    // one.
    if (!result || !operationKey || result->operationKey != operationKey)
        return;
    // Game Center logout posts the same notification name as the Facebook page's logout, so its
    // observers react to both.
    NotificationCenter::defaultCenter().post(FacebookInviteController::kFacebookLogout);
    showLoggedIn(false);
    showTiles({});
}

void GameCenterInviteController::sendButtonClicked()
{
    // The list has to outlive this call, because the answer arrives later and is applied to the
    // people in it. It is filled in step with recipients.
    sendListSocialUser.clear();
    std::vector<std::shared_ptr<KIVUser>> recipients;
    for (const auto& person : shownFriends()) {
        // People invited before are skipped even if still selected, which matters because a
        // successful send leaves their selected flag set.
        if (!person || !person->user || !person->selected || person->user->invited)
            continue;
        sendListSocialUser.push_back(person);
        recipients.push_back(person->user);
    }
    if (!recipients.empty()) {
        auto post = std::make_shared<KIVPostInfo>();
        post->subject = kInviteSubject;
        auto player = gameCenterPlayer();
        // Falls back to kNoFirstName when there is no player or the first name is empty, so the
        // body does not start with a bare space.
        const std::string name = player && !player->firstName.empty() ? player->firstName : kNoFirstName;
        post->body = name + " " + BasePanel::panelText(kInviteTextKey, kInviteTextPanel);
        post->date = RunLoop::main().now();
        auto info = std::make_shared<KIVInviteInfo>();
        info->postInfo = post;
        operationKey = KIV::sharedInstance().sendInviteToUsers(recipients, kCommunicationType, info);
    }
    invite::track({ network().trackContext, "social_invite", true, std::nullopt, true });
}

std::shared_ptr<KIVResult> GameCenterInviteController::unpackKIVResultForProvider(
    int provider, const KIVResult& metaResult)
{
    // A result can cover several providers; this takes out the part for one of them.
    return metaResult.resultForProvider(provider);
}

void GameCenterInviteController::inviteSendToUsers(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    if (!result || !operationKey || result->operationKey != operationKey)
        return;
    auto entry = unpackKIVResultForProvider(KIV::kGameCenter, *result);
    // A result without a Game Center entry counts as code 0 and takes the success branch.
    const int code = entry ? entry->errorCode : 0;
    auto manager = SocialManager::sharedInstance();
    if (code != 0) {
        for (const auto& person : sendListSocialUser) {
            if (!person || !person->user)
                continue;
            // After a failure both flags are cleared and the invite state is stored again, so
            // these people can be selected for another try.
            person->user->invited = false;
            person->selected = false;
            manager->setUserInviteData(*person->user);
        }
    } else {
        // Splits the invited people in two: those already playing go into ids, the others into
        // lists keyed by network type. If A plays and B and C do not, ids is [A] and byType holds
        // one list [B, C] under their shared type.
        Value ids = Value::array();
        Value byType = Value::dictionary();
        for (const auto& person : sendListSocialUser) {
            if (!person || !person->user)
                continue;
            person->user->invited = true;
            manager->setUserInviteData(*person->user);
            if (person->isPlaying) {
                ids.append(Value(person->user->userID));
                continue;
            }
            const std::string type = SocialUser::getSocialNetworkType(person->user->associatedProvider).value_or("");
            // The first person of a type starts a new array. The extended list is local, so it has
            // to be put back with set.
            Value list = byType[type].isArray() ? byType[type] : Value::array();
            list.append(Value(person->user->userID));
            byType.set(type, std::move(list));
        }
        std::weak_ptr<ActionManagerDelegate> self
            = std::static_pointer_cast<GameCenterInviteController>(BaseGridView::shared_from_this());
        server().actions()->execute<SocialRequestSend>(
            kRequestSendActionId, self, { .ids = std::move(ids), .typeIds = std::move(byType) });
    }
    // The flags were changed on the objects behind the tiles, so the table must be reloaded to
    // show them. This and the reset of the count apply to success and failure alike.
    tableView()->reloadData();
    manager->numSelectedGCInvitingUsers = 0;
}

} // namespace tessaly
