#pragma once

#include "foundation/NotificationCenter.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/basegrid/BaseGridView.h"
#include "shell/popups/GenericPopUpDelegate.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "social/FirstFacebookLoginPopUp.h"
#include "social/InviteSupport.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class InfoViewController;
class KIVResult;
class KIVUser;
class Label;
class SocialUser;
class ServerSession;
class View;
class ViewManager;

// The Facebook page of the invite screen. Logged out it offers the login with its reward; logged
// in, a grid of the Facebook friends not yet invited, with a name search, multiple selection, the
// send button (shown while someone is selected) and the logout button. The first login of a device
// asks the game server whether the Facebook account already has a game and offers to bind it to
// this game, to load that game, or to play on as a new user of the account.
class FacebookInviteController : public BaseGridView,
                                 public LayoutOwner,
                                 public invite::SearchFieldDelegate,
                                 public GenericPopUpDelegate,
                                 public ActionManagerDelegate {
public:
    static constexpr const char* kLayoutName = "FacebookInvite";
    static constexpr const char* kTexts = "FacebookInvite";
    static constexpr const char* kFacebookLogout = "facebookLogout";
    static constexpr int kAppFriendsActionId = 10009;
    static constexpr int kBindActionId = 10022;
    static constexpr int kInviteFailed = 5;

    // Makes the page and loads its layout; none when the layout cannot be loaded.
    static std::shared_ptr<FacebookInviteController> create(std::weak_ptr<ViewManager> views);
    ~FacebookInviteController() override;

    // Buttons.
    void facebookLoginButton();
    void facebookLogoutButton();
    void sendButtonClicked();
    void infoButtonPressed();
    void facebookInvitePreview();

    // Observers.
    void facebookLoginComplete(const Notification& notification);
    void facebookLogoutComplete(const Notification& notification);
    void inviteSendToUsers(const Notification& notification);
    void toggleSendLogoutButtons();

    void updateTableData();
    void applySearch(const std::string& text) override;
    void firstTimeFacebookLogin();
    void loadFacebookGamePopup(const Value& xp);
    void newGameUser();
    static std::shared_ptr<KIVResult> unpackKIVResultForProvider(int provider, const KIVResult& metaResult);

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    void onButtonClick(Control* sender, int buttonId, GenericPopUp& popup) override;

    // The people the grid shows now (after any search).
    std::vector<std::shared_ptr<SocialUser>> shownFriends() const { return m_shown; }

    std::shared_ptr<View> view, facebookInitialLoginView, facebookFriendsView, loginIncentiveView, inviteIncentiveView;
    std::shared_ptr<Button> facebookLogin, facebookLogout, facebookInvite, infoButton, previewButton;
    std::shared_ptr<Label> noFriendsLeft, m_info, m_tap;
    std::shared_ptr<TextField> searchField;
    std::shared_ptr<KIVUser> currentUser;
    std::vector<std::shared_ptr<SocialUser>> facebookFriendArray;
    std::vector<std::shared_ptr<SocialUser>> sendListSocialUser;
    std::optional<std::string> operationKey;
    std::shared_ptr<InfoViewController> infoViewController;

private:
    explicit FacebookInviteController(std::weak_ptr<ViewManager> views);
    // The game of the view manager the page draws on.
    ServerSession& server() const;

    std::weak_ptr<ViewManager> m_views;
    bool init();
    std::shared_ptr<FacebookInviteController> self();
    void showLoggedIn(bool loggedIn);
    void showTiles(std::vector<std::shared_ptr<SocialUser>> people);
    void openFirstLoginPopup(int type, int title, int message, int right, std::optional<std::string> level);
    void bindAnswered(const Value& reply);
    void logOutOfFacebook();

    std::vector<std::shared_ptr<SocialUser>> m_shown;
};

} // namespace tessaly
