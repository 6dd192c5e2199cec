#pragma once

#include "audio/SoundNames.h"
#include "foundation/NotificationCenter.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/basegrid/BaseGridView.h"
#include "social/InviteSupport.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class KIVResult;
class Label;
class SocialUser;
class ServerSession;
class View;
class ViewManager;

// What the invite screen's pages of the two game networks share. Logged out a page offers the
// network's login with its reward; logged in, a grid of the player's friends on the network who
// were not invited yet, with a search by name. A login tells the game server of the network
// account and asks the network for the friends; a login the network refused leaves the page
// logged out. One facade operation is followed at a time, by its key.
class GameNetworkInvitePage : public BaseGridView,
                              public LayoutOwner,
                              public invite::SearchFieldDelegate,
                              public ActionManagerDelegate {
public:
    static constexpr const char* kGridButtonPicture = "btn_green24x24.png";
    static constexpr int kAddNetworkActionId = 1002;
    static constexpr int kFriendsFilter = 1;

    // The network a page serves.
    struct Network {
        int provider;
        const char* networkType;
        const char* loginEvent;
        const char* inviteEvent;
        const char* trackContext;
        const char* trackLoginName;
        const char* layout;
        const char* texts;
    };

    ~GameNetworkInvitePage() override;

    void updateTableData();
    void applySearch(const std::string& text) override;
    bool isLoggedInShown() const;

    void executionCompletedWithActionId(int, const Value&) override { }

    // The people the grid shows now (after any search).
    const std::vector<std::shared_ptr<SocialUser>>& shownFriends() const { return m_shown; }
    const Network& network() const { return m_network; }

    std::shared_ptr<View> view, loginIncentiveView, inviteIncentiveView;
    std::shared_ptr<Label> noFriendsLeft, titleText, hintText, m_info;
    std::shared_ptr<TextField> searchField;
    std::optional<std::string> operationKey;

protected:
    GameNetworkInvitePage(Network network, std::weak_ptr<ViewManager> views);
    // The game of the view manager the page draws on.
    ServerSession& server() const;
    std::weak_ptr<ViewManager> m_views;
    // Loads the layout (its login and logged-in views under the names the page gives) and shows
    // the state the facade reports.
    bool initPage(std::shared_ptr<View>& loginView, std::shared_ptr<View>& loggedInView,
        std::shared_ptr<Button>& loginButton, std::shared_ptr<Button>* logoutButton);
    void showLoggedIn(bool loggedIn);
    void showTiles(std::vector<std::shared_ptr<SocialUser>> people);
    // The login's answer: the logged-in page, the friends asked for and the account told to the
    // server; a refused login leaves the page as it was.
    void loginAnswered(const Notification& notification);
    void observe(const char* name, void (GameNetworkInvitePage::*handler)(const Notification&));

    // The friends not yet invited, from the social manager.
    std::vector<std::shared_ptr<SocialUser>> friendsArray;

private:
    virtual void loginComplete(const Notification& notification) = 0;
    virtual void logoutComplete(const Notification& notification) = 0;
    // Runs the network-account call for the network's current users.
    virtual void addNetworkAccounts() = 0;
    // The list shown changed: empty or not.
    virtual void friendsShown(bool empty) { }

protected:
    virtual void loadUserData(const Notification& notification);

private:
    Network m_network;
    std::shared_ptr<View>* m_loginView = nullptr;
    std::shared_ptr<View>* m_loggedInView = nullptr;
    std::vector<std::shared_ptr<SocialUser>> m_shown;
};

} // namespace tessaly
