/*
 * Runs the Facebook page of the invite screen: login, the grid of friends, invites and logout.
 * Calls to KIV give back a key kept in operationKey; answers arrive as notifications, and the
 * login and invite handlers drop those with another key. When the account differs from the stored
 * one, the server is asked for its game and the answer picks one of three popups.
 * facebookFriendArray holds the uninvited friends, m_shown those in the grid after a search, and
 * sendListSocialUser those whose invite awaits an answer.
 */
#include "social/FacebookInviteController.h"

#include "audio/SoundNames.h"
#include "foundation/DeviceInfo.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "server/Backend/ProcessExit.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "social/FirstFacebookLoginPopUp.h"
#include "social/ISocialManagerHost.h"
#include "social/InfoViewController.h"
#include "social/InviteRules.h"
#include "social/InviteSupport.h"
#include "social/InviteTileManager.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "social/SocialPopups.h"
#include "social/SocialPostPreviewPopup.h"
#include "social/SocialUser.h"
#include "social/UserTileView.h"
#include "social/network/KIV.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableView.h"
#include "ui/View.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaly {

namespace {

constexpr const char* kFacebookButtonImage = "btn_green24x24.png";

std::string facebookText(int key)
{
    return BasePanel::panelText(key, FacebookInviteController::kTexts);
}

// The Facebook account last stored on this device, empty when there is none. The key is the
// settings menu's own, so both work on the same entry.
std::optional<std::string> storedFacebookId()
{
    return UserDefaults::standardUserDefaults()->stringForKey(SettingsMenuViewController::kFacebookIdKey);
}

// The value is written out at once because onButtonClick ends the process right after storing it.
void storeFacebookId(const std::string& id)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setString(id, SettingsMenuViewController::kFacebookIdKey);
    defaults->synchronize();
}

} // namespace

FacebookInviteController::FacebookInviteController(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
    // Outlets and actions are registered in the constructor, before init loads the layout that
    // refers to them by name.
    outlet("view", view);
    outlet("facebookInitialLoginView", facebookInitialLoginView);
    outlet("facebookFriendsView", facebookFriendsView);
    outlet("loginIncentiveView", loginIncentiveView);
    outlet("inviteIncentiveView", inviteIncentiveView);
    outlet("facebookLogin", facebookLogin);
    outlet("facebookLogout", facebookLogout);
    outlet("facebookInvite", facebookInvite);
    outlet("infoButton", infoButton);
    outlet("previewButton", previewButton);
    outlet("noFriendsLeft", noFriendsLeft);
    outlet("m_info", m_info);
    outlet("m_tap", m_tap);
    outlet("searchField", searchField);
    action("facebookLoginButton:", [this](Control&) { facebookLoginButton(); });
    action("facebookLogoutButton:", [this](Control&) { facebookLogoutButton(); });
    action("sendButtonClicked:", [this](Control&) { sendButtonClicked(); });
    action("infoButtonPressed:", [this](Control&) { infoButtonPressed(); });
    action("facebookInvitePreview:", [this](Control&) { facebookInvitePreview(); });
}

std::shared_ptr<FacebookInviteController> FacebookInviteController::create(std::weak_ptr<ViewManager> views)
{
    // The page must be owned by a shared_ptr before init runs, because init calls self(), and
    // shared_from_this throws on an object without an owner.
    auto page = std::shared_ptr<FacebookInviteController>(new FacebookInviteController(std::move(views)));
    if (!page->init())
        return nullptr;
    return page;
}

FacebookInviteController::~FacebookInviteController()
{
    // Removes the observers that init added under this pointer.
    NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<FacebookInviteController> FacebookInviteController::self()
{
    return std::static_pointer_cast<FacebookInviteController>(shared_from_this());
}

bool FacebookInviteController::init()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    // A layout that loads but leaves the view outlet unset also counts as a failure, since the
    // rest of init works on that view.
    if (!loaded || !view) {
        TRACE_LINE(kTraceErr, "the Facebook invite page has no layout: {}", loaded ? "no view" : loaded.error());
        return false;
    }
    const bool pad = DeviceInfo::current()->isPad();
    // The grid's table sits in the friends view.
    setTileViews(m_views);
    // The numbers are tiles per row, tile width, row width and row height. On a pad five tiles of
    // 64 take 320 of the 430, elsewhere three of 100 take 300.
    if (!initializeTableView(
            *facebookFriendsView, pad ? 5 : 3, pad ? 64 : 100, 430, pad ? 100 : 150, UserTileView::kClassName))
        return false;
    if (auto join = SocialManager::getInviteIncentiveText(server(), "join_fb"))
        loginIncentiveView->addSubview(join);
    // The invite reward is added only while the rules still leave a count above zero for it; the
    // login reward above has no such condition.
    auto rules = inviteRulesOf(server());
    if (rules && rules->getIcentiveLeftFor(std::string("send_invite_fb")) > 0)
        if (auto reward = SocialManager::getInviteIncentiveText(server(), "send_invite_fb"))
            inviteIncentiveView->addSubview(reward);
    if (auto image = Image::namedUncached(kFacebookButtonImage)) {
        facebookInvite->setBackgroundImage(image->stretchable(10, 10));
        facebookLogin->setBackgroundImage(image->stretchable(10, 10));
    }
    ViewManager::setCustomFont(*view);

    auto& centre = NotificationCenter::defaultCenter();
    // The handlers hold the page weakly, so the subscriptions do not keep it alive, and a
    // notification that comes too late does nothing. The plain this passed along is just the key
    // for removeObserver.
    std::weak_ptr<FacebookInviteController> weak = self();
    // Wraps a member function for the handlers that need the notification's contents; the other
    // observers ignore them and are written out.
    auto observe = [&](const char* name, void (FacebookInviteController::*handler)(const Notification&)) {
        centre.addObserver(name, nullptr, this, [weak, handler](const Notification& n) {
            if (auto page = weak.lock())
                ((*page).*handler)(n);
        });
    };
    centre.addObserver(SocialManager::kSocialUserDataUpdated, nullptr, this, [weak](const Notification&) {
        if (auto page = weak.lock())
            page->updateTableData();
    });
    // The players' levels arrive after the friends: the tiles are drawn again with them.
    centre.addObserver(SocialManager::kUpdateSocialData, nullptr, this, [weak](const Notification&) {
        if (auto page = weak.lock())
            page->tableView()->reloadData();
    });
    observe(KIV::kLoginComplete, &FacebookInviteController::facebookLoginComplete);
    observe(KIV::kLogoutComplete, &FacebookInviteController::facebookLogoutComplete);
    observe(KIV::kSendInviteComplete, &FacebookInviteController::inviteSendToUsers);
    centre.addObserver(UserTileView::kUserTileTap, nullptr, this, [weak](const Notification&) {
        if (auto page = weak.lock())
            page->toggleSendLogoutButtons();
    });
    searchField->setDelegate(std::weak_ptr<TextFieldDelegate>(self()));

    // With a session already open the grid is filled at once. Otherwise the login view shows, and
    // the grid is filled when kSocialUserDataUpdated arrives.
    const bool loggedIn = KIV::sharedInstance().isLoggedInToProviders(KIV::kFacebook) != 0;
    showLoggedIn(loggedIn);
    if (loggedIn)
        updateTableData();
    // Nothing is selected yet, so logout is shown. From here on exactly one of invite and logout
    // is visible, and toggleSendLogoutButtons swaps them.
    facebookInvite->setHidden(true);
    facebookLogout->setHidden(false);

    m_info->setText(facebookText(1));
    facebookLogin->setTitle(facebookText(2));
    facebookLogout->setTitle(facebookText(15));
    facebookInvite->setTitle(facebookText(16));
    noFriendsLeft->setText(facebookText(17));
    m_tap->setText(facebookText(18));
    previewButton->setTitle(facebookText(23));
    searchField->setPlaceholder(facebookText(24));
    return true;
}

void FacebookInviteController::showLoggedIn(bool loggedIn)
{
    facebookFriendsView->setHidden(!loggedIn);
    facebookInitialLoginView->setHidden(loggedIn);
}

void FacebookInviteController::showTiles(std::vector<std::shared_ptr<SocialUser>> people)
{
    // m_shown goes along so that it follows the grid. The button toggle and the sending read the
    // selection from it, so the people on display must be changed through this method.
    invite::showPeople(*this, m_shown, std::move(people));
}

void FacebookInviteController::updateTableData()
{
    facebookFriendArray = SocialManager::sharedInstance()->getUninvitedSocialUsersWithKIV(KIV::kFacebook);
    // The sort is stable, so people who compare equal keep the order in which SocialManager
    // returned them.
    std::stable_sort(facebookFriendArray.begin(), facebookFriendArray.end(),
        [](const auto& a, const auto& b) { return a && b && a->compare(*b) < 0; });
    // The label depends on the whole list, not on the search: a search without a match leaves an
    // empty grid and no label.
    noFriendsLeft->setHidden(!facebookFriendArray.empty());
    showTiles(facebookFriendArray);
}

void FacebookInviteController::applySearch(const std::string& text)
{
    // The search starts from the full list each time, not from m_shown, so shortening the text
    // brings people back.
    showTiles(invite::matchingNames(facebookFriendArray, text));
}

void FacebookInviteController::toggleSendLogoutButtons()
{
    // One selected person is enough to swap logout for invite; when the last one is deselected,
    // logout returns.
    const bool any = std::any_of(m_shown.begin(), m_shown.end(), [](const auto& p) { return p && p->selected; });
    facebookInvite->setHidden(!any);
    facebookLogout->setHidden(any);
}

void FacebookInviteController::sendButtonClicked()
{
    // Emptied first, so that the coming answer is applied to this batch alone.
    sendListSocialUser.clear();
    std::vector<std::shared_ptr<KIVUser>> recipients;
    // Only people in the grid are considered, so someone selected and then hidden by a search gets
    // no invite. Of A selected, B selected but already invited, and C not selected, only A is sent
    // one.
    for (const auto& person : m_shown) {
        if (!person || !person->selected || !person->user || person->user->invited)
            continue;
        // Marked invited only by the facade's answer (inviteSendToUsers).
        sendListSocialUser.push_back(person);
        recipients.push_back(person->user);
    }
    if (!recipients.empty()) {
        auto info = SocialManager::getInviteInfo(server(), KIV::kFacebook);
        operationKey = KIV::sharedInstance().sendInviteToUsers(recipients, 1, info);
        // Without a key no call was started and no answer will come, so nobody may stay in the
        // waiting list.
        if (!operationKey) {
            TRACE_LINE(kTraceWarn, "no network could invite {} Facebook friends", recipients.size());
            sendListSocialUser.clear();
        }
        invite::track({ "social_facebook", "social_invite", true, std::nullopt, true });
    }
    facebookInvite->setHidden(true);
    facebookLogout->setHidden(false);
}

std::shared_ptr<KIVResult> FacebookInviteController::unpackKIVResultForProvider(
    int provider, const KIVResult& metaResult)
{
    // One result can cover several networks; this takes out the entry of one. Callers allow for a
    // null entry.
    return metaResult.resultForProvider(provider);
}

void FacebookInviteController::inviteSendToUsers(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    // The handlers for login and invites share operationKey, so an answer counts only while its
    // call is the last one stored there.
    if (!result || !operationKey || result->operationKey != operationKey)
        return;
    auto entry = unpackKIVResultForProvider(KIV::kFacebook, *result);
    // An answer without a Facebook entry gives code 0 and takes the success branch below.
    const int code = entry ? entry->errorCode : 0;
    auto manager = SocialManager::sharedInstance();
    // Only this code shows a popup; any other code but 0 resets the people below without a
    // message.
    if (code == kInviteFailed)
        SocialPopups::showInviteFailPopup();
    for (const auto& person : sendListSocialUser) {
        if (!person || !person->user)
            continue;
        // A failure clears both flags, so the person can be selected and invited again. On success
        // the invited flag makes sendButtonClicked skip the person from now on. In both branches
        // the flag is set before setUserInviteData receives the user.
        if (code != 0) {
            person->user->invited = false;
            person->selected = false;
            manager->setUserInviteData(*person->user);
        } else {
            person->user->invited = true;
            manager->setUserInviteData(*person->user);
            manager->addInviteRequestToList(person);
        }
    }
    // This redraws the tiles from the same people; those just invited leave the grid when
    // updateTableData next fetches the uninvited ones.
    tableView()->reloadData();
}

void FacebookInviteController::facebookLoginButton()
{
    if (auto views = m_views.lock(); views && views->hooks().playSound)
        views->hooks().playSound(sounds::kButtonClickYes);
    // The key is kept so that facebookLoginComplete can recognise the answer to this login.
    operationKey = SocialManager::sharedInstance()->logInToFacebook();
    invite::track({ "social_facebook", "social_login", true, std::string("facebook"), true });
}

void FacebookInviteController::facebookLoginComplete(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    if (!result || !operationKey || result->operationKey != operationKey)
        return;
    auto entry = unpackKIVResultForProvider(KIV::kFacebook, *result);
    // Cleared first, so that a failed login does not leave the previous account in place.
    currentUser = nullptr;
    if (entry && !entry->isErrorResult())
        for (const auto& user : KIV::sharedInstance().getCurrentUsersForProviders(KIV::kFacebook))
            if (user && (user->associatedProvider & KIV::kFacebook)) {
                currentUser = user;
                break;
            }
    // An error, a missing entry and a success without a Facebook user all end at the login view
    // with an empty grid. Only the last is logged, since there the result contradicts the user
    // list.
    if (!currentUser) {
        if (entry && !entry->isErrorResult())
            TRACE_LINE(kTraceErr, "facebook user is null");
        showLoggedIn(false);
        showTiles({});
        return;
    }
    showLoggedIn(true);
    // The account already stored here needs no question about its game, so its friends are fetched
    // directly. With nothing stored the comparison is false, and a first login goes on to the
    // server call below.
    if (storedFacebookId() == currentUser->userID) {
        SocialManager::sharedInstance()->getKivUserCall = false;
        operationKey = KIV::sharedInstance().getFriendsFromProviders(KIV::kFacebook, 1, "");
        return;
    }
    // The account's ID is sent as a one-element array under the provider's name, and the answer is
    // read under that same name.
    server().actions()->execute<GetAppFriendsAction>(kAppFriendsActionId, self(),
        { .idArrays = Value::dictionary({ { SocialManager::getProviderString(KIV::kFacebook),
              Value::array({ Value(currentUser->userID) }) } }) });
}

void FacebookInviteController::executionCompletedWithActionId(int actionId, const Value& object)
{
    // No method here starts the bind action. The popups from openFirstLoginPopup receive this page
    // as their action delegate, and the reply is handled here.
    if (actionId == kBindActionId) {
        bindAnswered(object);
        return;
    }
    if (actionId != kAppFriendsActionId)
        return;
    const Value& records = object["payload"][SocialManager::getProviderString(KIV::kFacebook)];
    if (records.isArray() && records.size() > 0) {
        // Only the last record decides: with two records it is the one at index 1. It stands for
        // an existing game if it has an "sn_id", and its "xp" gives the level shown in the popup.
        const Value& last = records.at(records.size() - 1);
        if (last.isKeyed() && !last["sn_id"].isNullish()) {
            loadFacebookGamePopup(last["xp"]);
            return;
        }
    }
    // The server knows no game for this account. A stored ID must belong to another account,
    // because facebookLoginComplete has already dealt with an equal one; no stored ID means a
    // first login.
    if (storedFacebookId())
        newGameUser();
    else
        firstTimeFacebookLogin();
}

// The int arguments after type are text keys, not texts; the left button has text 7 in all three
// popups. Without a view manager nothing opens. The level is set only for the popup that offers an
// existing game.
void FacebookInviteController::openFirstLoginPopup(
    int type, int title, int message, int right, std::optional<std::string> level)
{
    auto views = m_views.lock();
    if (!views)
        return;
    Value data = Value::dictionary(
        { { "type", type }, { "Delegate", ActionDelegateRecord::toValue(std::weak_ptr<ActionManagerDelegate>(self())) },
            { "user", currentUser ? KIVUser::toValue(currentUser) : Value() }, { "title", facebookText(title) },
            { "message", facebookText(message) }, { "LeftButtonText", facebookText(7) },
            { "RightButtonText", facebookText(right) } });
    if (level)
        data.set("level", *level);
    views->showPopup(FirstFacebookLoginPopUp::kClassName, views->popupLayer().get(), data);
}

void FacebookInviteController::firstTimeFacebookLogin()
{
    openFirstLoginPopup(FirstFacebookLoginPopUp::kBindType, 5, 6, 8, std::nullopt);
}

void FacebookInviteController::loadFacebookGamePopup(const Value& xp)
{
    auto game = server().model<GameModel>();
    // Without a game model the level shown is 0. The popup gets text 21, a space and the number.
    const int level = game ? game->calculateLevelWithXp(intValueOf(xp)) : 0;
    openFirstLoginPopup(
        FirstFacebookLoginPopUp::kLoadGameType, 9, 10, 11, fmt::format("{} {}", facebookText(21), level));
}

void FacebookInviteController::newGameUser()
{
    openFirstLoginPopup(FirstFacebookLoginPopUp::kNewGameUserType, 12, 13, 14, std::nullopt);
}

void FacebookInviteController::bindAnswered(const Value& reply)
{
    auto error = reply.isKeyed() ? ErrorVO::fromValue(reply["errorVO"]) : nullptr;
    // Code 0 counts as no error. A refused bind logs out, removes the Facebook users and shows the
    // server's message, and the account is not stored. The key of this logout is not kept, which
    // does no harm because facebookLogoutComplete does not compare keys.
    if (error && error->errorCode != 0) {
        TRACE_LINE(kTraceWarn, "Existing Facebook game found!");
        KIV::sharedInstance().logoutOfProviders(KIV::kFacebook);
        SocialManager::sharedInstance()->removeOldSocialUsers(KIV::kFacebook);
        invite::track({ "first_facebook_login", "skip", true, std::nullopt, true });
        if (auto views = m_views.lock())
            views->showPopup(GenericPopUp::kClassName, views->popupLayer().get(),
                Value::dictionary(
                    { { "style", 0 }, { "title", facebookText(3) }, { "message", error->errorMessage.value_or("") },
                        { "button1Text", facebookText(4) }, { "popupSize", "small" } }));
        return;
    }
    if (currentUser)
        storeFacebookId(currentUser->userID);
}

void FacebookInviteController::onButtonClick(Control*, int buttonId, GenericPopUp& popup)
{
    // The ID has to be stored before the process ends, or the next start would not find the new
    // account.
    if (buttonId == GenericPopUpDelegate::kRightButtonId) {
        invite::track({ "facebookpopup", "load", true, std::nullopt, true });
        if (currentUser)
            storeFacebookId(currentUser->userID);
        // The next start loads the game of that Facebook account.
        ProcessExit::end(FatalCause::IdentityChanged);
        return;
    }
    // Declining logs out of Facebook and then closes the popup; any other button that gets this
    // far just closes it.
    if (buttonId == GenericPopUpDelegate::kLeftButtonId) {
        invite::track({ "facebookpopup", "skip", true, std::nullopt, true });
        logOutOfFacebook();
    }
    popup.close();
}

// Used by the logout button and by the declined popup. The views are not reset here but in
// facebookLogoutComplete, once the logout is reported.
void FacebookInviteController::logOutOfFacebook()
{
    operationKey = KIV::sharedInstance().logoutOfProviders(KIV::kFacebook);
    SocialManager::sharedInstance()->removeOldSocialUsers(KIV::kFacebook);
}

void FacebookInviteController::facebookLogoutButton()
{
    logOutOfFacebook();
    invite::track({ "social_facebook", "social_logout", true, std::string("facebook"), true });
}

void FacebookInviteController::facebookLogoutComplete(const Notification& notification)
{
    // Every logout of Facebook resets the page, whoever asked for it.
    auto result = KIVResult::from(notification.userInfo);
    if (!result || !result->hasResultForProvider(KIV::kFacebook))
        return;
    NotificationCenter::defaultCenter().post(kFacebookLogout, nullptr, Value());
    showLoggedIn(false);
    showTiles({});
    if (auto game = server().model<GameModel>())
        game->loginMask = 0;
    auto rules = inviteRulesOf(server());
    // The tile type is switched before the data is requested, so that the request is made with the
    // login tile current. Data that is not a dictionary leaves the tile as it is, and the type is
    // added as text, not as a number.
    if (rules && rules->isLiveTileEnable) {
        auto tiles = InviteTileManager::sharedInstance();
        tiles->setCurrentTileType(InviteTileManager::kLoginTile);
        Value data = tiles->getUpdatedTileData();
        if (data.isDictionary()) {
            data.set("type", fmt::format("{}", InviteTileManager::kLoginTile));
            tiles->updateTile(data);
        }
    }
}

void FacebookInviteController::infoButtonPressed()
{
    // Created at the first press and reused for later ones.
    if (!infoViewController)
        infoViewController = std::make_shared<InfoViewController>();
    if (auto views = m_views.lock())
        views->showPopover(infoViewController, *view);
}

void FacebookInviteController::facebookInvitePreview()
{
    auto rules = inviteRulesOf(server());
    if (!rules)
        return;
    auto host = ISocialManagerHost::installed();
    SocialPostPreviewPopup::Post post;
    // The same text serves as the post's body and as the description of its link.
    post.body = post.linkBody = rules->linkBodyInviteViral;
    post.linkTitle = rules->linkTitleFacebook;
    post.linkURL = rules->appstoreLinkUrl;
    // The image needs both a host and a configured URL; without either the preview opens with no
    // image set.
    if (host && rules->genericFacebookWallpostImageURL)
        post.imageURL = host->decideWhichUrl(*rules->genericFacebookWallpostImageURL);
    if (auto views = m_views.lock())
        SocialPostPreviewPopup::showPostPreviewWithBody(*views, post);
}

ServerSession& FacebookInviteController::server() const
{
    return ViewManager::serverOf(m_views);
}

} // namespace tessaly
