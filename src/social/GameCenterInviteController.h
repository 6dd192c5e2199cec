#pragma once

#include "social/FacebookInviteController.h"
#include "social/GameNetworkInvitePage.h"

#include <memory>
#include <vector>

namespace tessaly {

class Button;
class KIVResult;
class SocialUser;
class View;
class ViewManager;

// The Game Center page of the invite screen: the friends chosen on the grid go out in one friend
// request with the send button; the game server hears of the invitations that went out.
class GameCenterInviteController : public GameNetworkInvitePage {
public:
    static constexpr const char* kLayoutName = "GameCenterInvite";
    static constexpr const char* kTexts = "GameCenterInvite";
    static constexpr const char* kInviteSubject = "Let's play Tessaly Mobile!";
    static constexpr const char* kNoFirstName = "Your friend";
    static constexpr const char* kInviteTextPanel = "Constants";
    static constexpr int kInviteTextKey = 3;
    static constexpr int kCommunicationType = 2;
    static constexpr int kRequestSendActionId = 10008;

    // Makes the page and loads its layout; none without it.
    static std::shared_ptr<GameCenterInviteController> create(std::weak_ptr<ViewManager> views);

    void gameCenterLoginButton();
    void gameCenterLogoutButton();
    void sendButtonClicked();
    void gameCenterLoginComplete(const Notification& notification) { loginAnswered(notification); }
    void gameCenterLogoutComplete(const Notification& notification);
    void inviteSendToUsers(const Notification& notification);
    static std::shared_ptr<KIVResult> unpackKIVResultForProvider(int provider, const KIVResult& metaResult);

    std::shared_ptr<View> gameCenterLoginView, gameCenterLoggedInView, gameCenterUserView;
    std::shared_ptr<Button> gameCenterLogin, gameCenterLogout, sendButton;
    std::vector<std::shared_ptr<SocialUser>>& gameCenterContactArray = friendsArray;
    std::vector<std::shared_ptr<SocialUser>> sendListSocialUser;

private:
    explicit GameCenterInviteController(std::weak_ptr<ViewManager> views);
    bool init();
    void loginComplete(const Notification& notification) override { gameCenterLoginComplete(notification); }
    void logoutComplete(const Notification& notification) override { gameCenterLogoutComplete(notification); }
    void addNetworkAccounts() override;
    void friendsShown(bool empty) override;
    void loadUserData(const Notification& notification) override;
};

} // namespace tessaly
