#pragma once

#include "shell/popups/GenericPopUpDelegate.h"
#include "social/GameNetworkInvitePage.h"

#include <memory>
#include <vector>

namespace tessaly {

class Button;
class KIVUser;
class SocialUser;
class View;
class ViewManager;

// The OpenFeint page of the invite screen: a tap on a friend's tile invites that friend at once;
// the second button opens the network's own dashboard, where the player can log out.
class OpenFientInviteController : public GameNetworkInvitePage, public GenericPopUpDelegate {
public:
    static constexpr const char* kLayoutName = "OpenFeintInviteView";
    static constexpr const char* kTexts = "OpenFeintInvite";

    // Makes the page and loads its layout; none without it.
    static std::shared_ptr<OpenFientInviteController> create(std::weak_ptr<ViewManager> views);

    void loginButtonPressed();
    void lgoutButtonPressed();
    void onButtonClick(Control*, int, GenericPopUp&) override { }

    std::shared_ptr<View> initialLoginView, loginedInView;
    std::shared_ptr<Button> loginButton, logoutButton;
    std::shared_ptr<KIVUser> currentUser;
    std::vector<std::shared_ptr<SocialUser>>& communityArray = friendsArray;

private:
    explicit OpenFientInviteController(std::weak_ptr<ViewManager> views);
    bool init();
    void loginComplete(const Notification& notification) override { loginAnswered(notification); }
    void logoutComplete(const Notification& notification) override;
    void addNetworkAccounts() override;
};

} // namespace tessaly
