/*
 * Runs the shared half of a network's invite page: it loads the layout, switches between the login
 * view and the friends grid, and reacts to notifications. initPage comes first, as it fills the
 * outlets, registers the observers and shows the state KIV reports. After that, loginAnswered
 * turns an accepted login into a friends request, and kSocialUserDataUpdated leads through
 * loadUserData to updateTableData, which refills the grid. friendsArray keeps the full list last
 * fetched, while the grid works from a separate list that a search can narrow.
 */
#include "social/GameNetworkInvitePage.h"

#include "foundation/DeviceInfo.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/InviteRules.h"
#include "social/InviteSupport.h"
#include "social/SocialManager.h"
#include "social/SocialUser.h"
#include "social/UserTileView.h"
#include "social/network/KIV.h"
#include "social/network/KIVResult.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableView.h"
#include "ui/View.h"

namespace tessaly {

GameNetworkInvitePage::GameNetworkInvitePage(Network network, std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
    , m_network(network)
{
    // Ties layout names to members that stay null until LayoutLoader::load runs in initPage, so a
    // renamed member or layout entry has to be changed here too.
    outlet("view", view);
    outlet("loginIncentiveView", loginIncentiveView);
    outlet("inviteIncentiveView", inviteIncentiveView);
    outlet("noFriendsLeft", noFriendsLeft);
    outlet("titleText", titleText);
    outlet("hintText", hintText);
    outlet("m_info", m_info);
    outlet("searchField", searchField);
}

GameNetworkInvitePage::~GameNetworkInvitePage()
{
    // observe registers its handlers with this page as the observer, so removing by the same
    // pointer drops them.
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool GameNetworkInvitePage::initPage(std::shared_ptr<View>& loginView, std::shared_ptr<View>& loggedInView,
    std::shared_ptr<Button>& loginButton, std::shared_ptr<Button>* logoutButton)
{
    // Keeps the addresses of the derived page's own pointers, so showLoggedIn and isLoggedInShown
    // see whatever the load below puts there. The arguments must therefore be members that live as
    // long as the page, not locals.
    m_loginView = &loginView;
    m_loggedInView = &loggedInView;
    auto loaded = LayoutLoader::load(m_network.layout, *this);
    // A layout that loads but lacks one of these views counts as a failure too, because the code
    // below dereferences them unchecked.
    if (!loaded || !view || !loginView || !loggedInView || !loginButton) {
        TRACE_LINE(kTraceErr, "the {} page has no layout: {}", m_network.networkType,
            loaded ? "missing views" : loaded.error());
        return false;
    }
    const bool pad = DeviceInfo::current()->isPad();
    setTileViews(m_views);
    if (!initializeTableView(
            *loggedInView, pad ? 5 : 3, pad ? 64 : 100, 430, pad ? 100 : 150, UserTileView::kClassName))
        return false;
    if (auto join = SocialManager::getInviteIncentiveText(server(), m_network.loginEvent))
        loginIncentiveView->addSubview(join);
    auto rules = inviteRulesOf(server());
    // The invite reward is offered only while some of it is left to earn; the login reward above
    // has no such count.
    if (rules && rules->getIcentiveLeftFor(std::string(m_network.inviteEvent)) > 0)
        if (auto reward = SocialManager::getInviteIncentiveText(server(), m_network.inviteEvent))
            inviteIncentiveView->addSubview(reward);
    if (auto picture = Image::namedUncached(kGridButtonPicture)) {
        loginButton->setBackgroundImage(picture->stretchable(10, 10));
        // The logout button is optional twice over: a page may pass no pointer at all, or its
        // layout may not have filled it.
        if (logoutButton && *logoutButton)
            (*logoutButton)->setBackgroundImage(picture->stretchable(10, 10));
    }
    titleText->setText(BasePanel::panelText(1, m_network.texts));
    hintText->setText(BasePanel::panelText(2, m_network.texts));
    noFriendsLeft->setText(BasePanel::panelText(3, m_network.texts));
    m_info->setText(BasePanel::panelText(4, m_network.texts));
    loginButton->setTitle(BasePanel::panelText(5, m_network.texts));
    if (logoutButton && *logoutButton)
        (*logoutButton)->setTitle(BasePanel::panelText(6, m_network.texts));
    searchField->setPlaceholder(BasePanel::panelText(8, m_network.texts));
    ViewManager::setCustomFont(*view);

    observe(SocialManager::kSocialUserDataUpdated, &GameNetworkInvitePage::loadUserData);
    observe(KIV::kLoginComplete, &GameNetworkInvitePage::loginComplete);
    observe(KIV::kLogoutComplete, &GameNetworkInvitePage::logoutComplete);
    searchField->setDelegate(std::weak_ptr<TextFieldDelegate>(
        std::static_pointer_cast<GameNetworkInvitePage>(BaseGridView::shared_from_this())));

    // The notifications report only later changes, so a session that is already logged in has to
    // be read here. In that case updateTableData also calls friendsShown, so the derived page's
    // hook can run before initPage returns.
    const bool loggedIn = KIV::sharedInstance().isLoggedInToProviders(m_network.provider) != 0;
    showLoggedIn(loggedIn);
    if (loggedIn)
        updateTableData();
    return true;
}

void GameNetworkInvitePage::observe(const char* name, void (GameNetworkInvitePage::*handler)(const Notification&))
{
    // shared_from_this needs a page already owned by a shared_ptr, so this cannot be called from a
    // constructor. The handler holds only a weak pointer: it does not keep the page alive, and
    // does nothing once the page is gone.
    std::weak_ptr<GameNetworkInvitePage> weak
        = std::static_pointer_cast<GameNetworkInvitePage>(BaseGridView::shared_from_this());
    NotificationCenter::defaultCenter().addObserver(name, nullptr, this, [weak, handler](const Notification& n) {
        if (auto page = weak.lock())
            ((*page).*handler)(n);
    });
}

void GameNetworkInvitePage::showLoggedIn(bool loggedIn)
{
    (*m_loggedInView)->setHidden(!loggedIn);
    (*m_loginView)->setHidden(loggedIn);
}

bool GameNetworkInvitePage::isLoggedInShown() const
{
    // False as well before initPage has set the pointer.
    return m_loggedInView && *m_loggedInView && !(*m_loggedInView)->isHidden();
}

void GameNetworkInvitePage::showTiles(std::vector<std::shared_ptr<SocialUser>> people)
{
    invite::showPeople(*this, m_shown, std::move(people));
}

void GameNetworkInvitePage::updateTableData()
{
    // friendsArray must stay complete, so showTiles is given a copy and applySearch can filter
    // from the whole list again.
    friendsArray = SocialManager::sharedInstance()->getUninvitedSocialUsersWithKIV(m_network.provider);
    showTiles(friendsArray);
    noFriendsLeft->setHidden(!friendsArray.empty());
    friendsShown(friendsArray.empty());
}

void GameNetworkInvitePage::loadUserData(const Notification&)
{
    updateTableData();
}

void GameNetworkInvitePage::applySearch(const std::string& text)
{
    // Filters the full list and not the tiles on show, so that shortening the text brings friends
    // back. The noFriendsLeft label is left alone, as it speaks of the whole list and not of the
    // matches.
    showTiles(invite::matchingNames(friendsArray, text));
}

void GameNetworkInvitePage::loginAnswered(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    // Drops answers to other operations, and any answer while no operation is being followed.
    if (!result || !operationKey || result->operationKey != operationKey)
        return;
    // A login the network refused or the player cancelled leaves the page logged out: no friends
    // are asked for and the server hears of no account.
    auto entry = result->resultForProvider(m_network.provider);
    // An answer with no entry for this provider is treated like a refusal and traced with the code
    // -1.
    if (!entry || entry->isErrorResult()) {
        TRACE_LINE(kTraceWarn, "the {} login failed ({}): the page stays logged out", m_network.networkType,
            entry ? entry->errorCode : -1);
        // With the key cleared, a repeated answer to the same login no longer passes the check
        // above.
        operationKey.reset();
        showLoggedIn(false);
        return;
    }
    showLoggedIn(true);
    SocialManager::sharedInstance()->getKivUserCall = false;
    // The friends request takes over the key, so from here on the login's key no longer matches.
    operationKey = KIV::sharedInstance().getFriendsFromProviders(m_network.provider, kFriendsFilter, "");
    addNetworkAccounts();
}

ServerSession& GameNetworkInvitePage::server() const
{
    return ViewManager::serverOf(m_views);
}

} // namespace tessaly
