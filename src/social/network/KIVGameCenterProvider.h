#pragma once

#include "services/GameKit.h"
#include "social/network/KIVProvider.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The Game Center provider (bit 8): logs the local player in, makes users of the player and the
// friends, answers lookups from what the login loaded, fetches photos and sends friend requests
// through the platform's composer. The host view the composer needs is laid over the window with
// the first composer; creating the provider starts nothing. No logout. Main thread only.
class KIVGameCenterProvider : public KIVProvider {
public:
    static constexpr int kBaseCapabilities = 0x4805;
    static constexpr int kErrFailed = 5;
    static constexpr const char* kUserIDDefaultsKey = "GameCenterUserID";

    static constexpr const char* kAuthenticationFailedMessage
        = "GameCenterProvider: There was an error with authenticating the user! Error = ";
    static constexpr const char* kFriendsFailedMessage
        = "GameCenterProvider: There was an error with loading the friends list! Error = ";
    static constexpr const char* kPlayersFailedMessage
        = "GameCenterProvider: There was an error loading the players for the friends list!  Error = ";
    static constexpr const char* kGetUserFailedMessage = "GameCenter failed to get user";
    static constexpr const char* kPhotoFailedMessage = "GameCenter failed to get the user photo";

    KIVGameCenterProvider();
    ~KIVGameCenterProvider() override;

    bool isLoggedIn() override { return m_gameKit->isAuthenticated(); }
    bool accountExistsOnDevice() override;
    bool isApproved() override { return accountExistsOnDevice(); }
    bool isPrimaryAccountForProviderType() override { return true; }
    std::shared_ptr<KIVUser> currentUser() override;
    int numberOfUsers() override { return int(m_gameKit->friends().size()); }
    std::shared_ptr<KIVProviderInfo> getInfo() override;

    void loginWithSettings(const Value& settings, const std::string& operationKey) override;
    void getUserByID(const std::string& userId, const std::string& operationKey) override;
    void getUsersWithFilter(int filter, const std::shared_ptr<KIVUser>& baseUser, const std::string& key) override;
    void getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& operationKey) override;
    void sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    void sendInviteToUser(const std::shared_ptr<KIVUser>& user, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    void sendInviteFreeformWithCommunicationType(int communicationType, const std::string& address,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    // Stops nothing: the composer still answers, and the facade drops that answer.
    int cancelOperationWithKey(const std::string&) override { return 0; }

    std::shared_ptr<KIVUser> getKIVUserFromGKPlayer(const GameKitPlayer& player);
    std::optional<GameKitPlayer> getGKPlayerFromKIVUser(const KIVUser& user) const;
    void setLoggedInWithFriends(const std::vector<GameKitPlayer>& players, const std::string& operationKey);
    void clearSession();

private:
    void authenticated(const GameKit::Error& error, const std::string& operationKey);
    void failLogin(const std::string& message, const std::string& operationKey);
    void sendFriendRequest(const std::vector<std::shared_ptr<KIVUser>>& users,
        const std::vector<std::string>& addresses, const std::shared_ptr<KIVInviteInfo>& inviteInfo);
    void friendRequestComposeViewControllerDidFinish();

    std::shared_ptr<GameKit> m_gameKit;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_hostViewInstalled = false;
    // The recipients of the friend request under way: users, or addresses for a free-form one.
    std::optional<std::vector<std::shared_ptr<KIVUser>>> m_pendingUsers;
    std::optional<std::vector<std::string>> m_pendingAddresses;
    std::optional<std::string> m_pendingInviteOperationKey;
    // The login still unanswered; an authentication after its answer refreshes without one.
    std::optional<std::string> m_unansweredLogin;

    std::map<std::string, std::shared_ptr<KIVUser>> m_users;
    std::map<std::string, GameKitPlayer> m_players;
    std::map<std::string, std::vector<std::uint8_t>> m_photos;
    std::map<std::string, std::vector<std::string>> m_friendLists;
};

} // namespace tessaly
