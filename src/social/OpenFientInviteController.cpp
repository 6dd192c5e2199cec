/*
 * Runs the OpenFeint page on top of GameNetworkInvitePage, to which it hands its constants, views
 * and buttons. Button taps start an operation on SocialManager or KIV and keep its key in
 * operationKey; the page changes later, when the login or logout notification arrives. After a
 * login the signed-in account is reported to the server through AddNetworkAction, and a logout
 * removes the network's users and empties the tiles.
 */
#include "social/OpenFientInviteController.h"

#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/BasePanel.h"
#include "social/InviteSupport.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "social/network/KIV.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"

namespace tessaly {

namespace {

// The values are positional: their order must follow the members of Network.
constexpr GameNetworkInvitePage::Network kOpenFeintNetwork { KIV::kOpenFeint, "openfeint", "join_openfeint",
    "send_invite_openfeint", "social_openfeint", "Openfeint", OpenFientInviteController::kLayoutName,
    OpenFientInviteController::kTexts };

} // namespace

OpenFientInviteController::OpenFientInviteController(std::weak_ptr<ViewManager> views)
    : GameNetworkInvitePage(kOpenFeintNetwork, std::move(views))
{
    // The names must match those in the layout, and they are registered before init() loads it.
    outlet("initialLoginView", initialLoginView);
    outlet("loginedInView", loginedInView);
    outlet("loginButton", loginButton);
    outlet("logoutButton", logoutButton);
    action("loginButtonPressed:", [this](Control&) { loginButtonPressed(); });
    action("lgoutButtonPressed:", [this](Control&) { lgoutButtonPressed(); });
}

std::shared_ptr<OpenFientInviteController> OpenFientInviteController::create(std::weak_ptr<ViewManager> views)
{
    // The constructor is private, so std::make_shared cannot reach it and the object is made with
    // new.
    auto page = std::shared_ptr<OpenFientInviteController>(new OpenFientInviteController(std::move(views)));
    if (!page->init())
        return nullptr;
    return page;
}

// Fails when the base page cannot be set up or the layout has no logout button, and create() then
// returns null.
bool OpenFientInviteController::init()
{
    // The dashboard button keeps the layout's look: only the login button is stretched green.
    if (!initPage(initialLoginView, loginedInView, loginButton, nullptr) || !logoutButton)
        return false;
    logoutButton->setTitle(BasePanel::panelText(6, kTexts));
    return true;
}

void OpenFientInviteController::loginButtonPressed()
{
    invite::track({ network().trackContext, "social_login", true, std::string(network().trackLoginName), true });
    operationKey = SocialManager::sharedInstance()->logInToOpenfeint();
}

void OpenFientInviteController::lgoutButtonPressed()
{
    // Opens the dashboard and logs nobody out by itself; the page stays as it is until
    // logoutComplete() runs.
    operationKey = KIV::sharedInstance().launchMainUIOnProviders(KIV::kOpenFeint);
}

void OpenFientInviteController::addNetworkAccounts()
{
    // Cleared first, so that an account from an earlier login does not remain when no OpenFeint
    // user is found.
    currentUser = nullptr;
    for (const auto& user : KIV::sharedInstance().getCurrentUsersForProviders(KIV::kOpenFeint))
        if (user && (user->associatedProvider & KIV::kOpenFeint)) {
            currentUser = user;
            break;
        }
    if (!currentUser)
        return;
    // The action gets a weak reference, so a pending request does not keep a closed page alive.
    std::weak_ptr<ActionManagerDelegate> self
        = std::static_pointer_cast<OpenFientInviteController>(BaseGridView::shared_from_this());
    server().actions()->execute<AddNetworkAction>(
        kAddNetworkActionId, self, { .networkId = currentUser->userID, .networkType = network().networkType });
}

void OpenFientInviteController::logoutComplete(const Notification& notification)
{
    // A logout made on the dashboard carries the dashboard's key or none: any result with an
    // OpenFeint entry counts.
    auto result = KIVResult::from(notification.userInfo);
    if (!result || !result->hasResultForProvider(KIV::kOpenFeint))
        return;
    SocialManager::sharedInstance()->removeOldSocialUsers(KIV::kOpenFeint);
    showLoggedIn(false);
    showTiles({});
}

} // namespace tessaly
