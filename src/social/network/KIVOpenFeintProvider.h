#pragma once

#include "foundation/RunLoop.h"
#include "services/OpenFeintClient.h"
#include "social/network/KIVProvider.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// The OpenFeint provider (bit 4): starts and stops the OpenFeint client, makes users of its
// players, loads friends and pictures, invites through the game's primary invitation definition
// and shows the client's dashboard. Keys waiting for a client callback queue per operation id,
// oldest answered first. Creating it starts nothing. Main thread only.
class KIVOpenFeintProvider : public KIVProvider {
public:
    static constexpr int kCapabilities = 0xCA87;
    static constexpr int kErrNotAvailable = 4;
    static constexpr int kErrFailed = 5;

    static constexpr const char* kDefinitionFailedMessage
        = "ERROR!  Failed to get primary invite definition from OpenFeint!  You must have set up a primary invite "
          "definition on the OpenFeint developer dashboard!";
    static constexpr const char* kFriendsFailedMessage = "OpenFeint failed to get friends";
    static constexpr const char* kPhotoFailedMessage = "OpenFeint failed to get the user photo";
    static constexpr const char* kInvalidHandleMessage
        = "OpenFeint returned an invalid handle.  This probably means photo is not available.";
    static constexpr const char* kInviteFailedMessage = "OpenFeint failed to send invite";
    // The key of the login's own friends fetch.
    static constexpr const char* kInitialFriendsKey = "initialFriends";
    // The seconds between the dashboard closing after an in-dashboard logout and the teardown.
    static constexpr double kTeardownDelay = 0.2;

    KIVOpenFeintProvider();
    ~KIVOpenFeintProvider() override;

    bool isLoggedIn() override { return m_client->isOnline(); }
    bool isApproved() override { return m_client->hasUserApprovedFeint(); }
    bool isMainUIVisible() override { return m_client->isDashboardVisible(); }
    bool accountExistsOnDevice() override;
    bool isPrimaryAccountForProviderType() override { return true; }
    std::shared_ptr<KIVUser> currentUser() override;
    int numberOfUsers() override;
    std::shared_ptr<KIVProviderInfo> getInfo() override;

    void loginWithSettings(const Value& settings, const std::string& operationKey) override;
    void logoutUsingOperationKey(const std::string& operationKey) override;
    void getUsersWithFilter(int filter, const std::shared_ptr<KIVUser>& baseUser, const std::string& key) override;
    void getUserByID(const std::string& userId, const std::string& operationKey) override;
    bool searchesUsersByName() const override { return true; }
    void getUserByName(
        const std::string& name, const std::shared_ptr<KIVUser>& baseUser, const std::string& operationKey) override;
    void getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& operationKey) override;
    void sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    void sendInviteToUser(const std::shared_ptr<KIVUser>& user, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    void setMainUIVisible(bool visible, const std::string& operationKey) override;
    // No pending entry is a client request handle, so nothing can be cancelled: 4.
    int cancelOperationWithKey(const std::string& operationKey) override;

    // Whether an in-game notification of the category is shown: 2 to 6 only.
    static bool isNotificationAllowed(int category) { return category >= 2 && category <= 6; }
    // The user of a client player, made once per id.
    std::shared_ptr<KIVUser> userFromClientUser(const OpenFeintUser& clientUser);

    void addOperationKey(const std::string& key, const std::string& operationId);
    // The oldest key waiting under the id, taken off; none when there is none.
    std::optional<std::string> getOperationKeyFromOperationId(const std::string& operationId);

private:
    class ClientDelegate;
    friend class ClientDelegate;

    void userLoggedIn();
    void userLoggedOut();
    void dashboardDidAppear();
    void dashboardDidDisappear();
    void friendsLoaded(const std::string& baseUserId, const std::vector<OpenFeintUser>* friends);
    void userLoaded(const OpenFeintUser& user);
    void pictureLoaded(const std::string& userId, const std::vector<std::uint8_t>* picture);
    void inviteProcessComplete(bool sent);
    void inviteDefinitionLoaded(const std::optional<std::string>& definition);

    void userLoginProcessComplete();
    void sendLoggedInNotification();
    // Answers every login waiting with the failure: it cannot complete any more.
    void failPendingLogins(const char* message);
    void sendMainUIVisibilityChangedNotification();
    void teardownClient();
    void clearSession();
    static void clearOFPreferences();
    // The first key pending as the operation name, taken off; none when there is none.
    std::optional<std::string> takePending(const std::string& name);

    std::shared_ptr<OpenFeintClient> m_client;
    std::shared_ptr<ClientDelegate> m_delegate;
    std::optional<std::string> m_primaryInviteDefinition;
    std::optional<std::vector<std::shared_ptr<KIVUser>>> m_pendingMultiInviteUsers;
    std::map<std::string, std::deque<std::string>> m_operationKeyMap;
    bool m_rightAfterOFDashboardLogout = false;
    // Operation key -> the name of the operation waiting for a client event, in order of arrival.
    std::vector<std::pair<std::string, std::string>> m_pendingOperations;
    std::map<std::string, std::shared_ptr<KIVUser>> m_userMap;
    std::map<std::string, OpenFeintUser> m_clientUserMap;
    std::map<std::string, std::vector<std::uint8_t>> m_photoMap;
    std::map<std::string, std::vector<std::string>> m_friendListMap;
    TimerRef m_teardown;
};

} // namespace tessaly
