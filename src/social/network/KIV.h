#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "social/network/KIVProviderRegistry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

class Image;
class KIVBoard;
class KIVInviteInfo;
class KIVPostInfo;
class KIVProvider;
class KIVProviderInfo;
class KIVProviderProtocol;
class KIVResult;
class KIVUser;

// The one way into the social networks. A caller names networks by a provider mask; the facade
// turns it into providers (in the order 2, 32, 1, 4, 8; bit 16 selects all five), skips those
// without the operation's capability, and either answers at once (the queries) or asks the rest
// under one operation key. When every provider asked has answered, one facade notification
// carries their answers by provider bit, one run-loop pass later, so the caller always holds
// its key first. An operation waits only for the providers it asked, and only answers posted by
// the providers the facade made are taken. Main thread only.
class KIV {
public:
    // Provider bits.
    static constexpr int kFacebook = 1;
    static constexpr int kAddressBook = 2;
    static constexpr int kOpenFeint = 4;
    static constexpr int kGameCenter = 8;
    static constexpr int kAllProviders = 16;
    static constexpr int kAddressBook2 = 32;
    static constexpr std::array<int, 5> kProviderOrder { kAddressBook, kAddressBook2, kFacebook, kOpenFeint,
        kGameCenter };

    // Capability bits.
    static constexpr int kCapLogin = 0x1;
    static constexpr int kCapLogout = 0x2;
    static constexpr int kCapFriends = 0x4;
    static constexpr int kCapBoards = 0x8;
    static constexpr int kCapLikeUser = 0x10;
    static constexpr int kCapLikeUserImage = 0x40;
    static constexpr int kCapInvites = 0x80;
    static constexpr int kCapFreeformInvites = 0x100;
    static constexpr int kCapMainUI = 0x200;
    static constexpr int kCapApproval = 0x800;
    static constexpr int kCapImageUpload = 0x2000;
    static constexpr int kCapCurrentUser = 0x4000;
    static constexpr int kCapUserPhoto = 0x8000;

    // Friends filter bit that turns a request into a name search.
    static constexpr int kFilterByName = 4;

    // Facade notifications.
    static constexpr const char* kLoginComplete = "KIVLoginCompleteNotification";
    static constexpr const char* kLogoutComplete = "KIVLogoutCompleteNotification";
    static constexpr const char* kGetFriendsComplete = "KIVGetFriendsCompleteNotification";
    static constexpr const char* kPostToBoardComplete = "KIVPostToBoardCompleteNotification";
    static constexpr const char* kSendInviteComplete = "KIVSendInviteCompleteNotification";
    static constexpr const char* kSendFreeformInviteComplete = "KIVSendFreeformInviteCompleteNotification";
    static constexpr const char* kLikeUserComplete = "KIVLikeUserCompleteNotification";
    static constexpr const char* kLikeUserImageComplete = "KIVLikeUserImageCompleteNotification";
    static constexpr const char* kGetUserPhotoComplete = "KIVGetUserPhotoCompleteNotification";
    static constexpr const char* kUploadImageComplete = "KIVUploadImageCompleteNotification";
    static constexpr const char* kSetMainUIVisibilityComplete = "KIVSetMainUIVisibilityCompleteNotification";
    static constexpr const char* kMetadataAvailable = "KIVMetadataAvailableNotification";

    static KIV& sharedInstance();
    // The facade answering sharedInstance() from now on (none: the next ask makes one, with no
    // providers, operations or registry); returns the one it replaces.
    static std::unique_ptr<KIV> install(std::unique_ptr<KIV> facade);

    KIV();
    ~KIV();
    KIV(const KIV&) = delete;
    KIV& operator=(const KIV&) = delete;

    // The classes of the provider bits (registerSocialProviders fills it).
    KIVProviderRegistry& providerRegistry() { return m_registry; }
    // Drops the provider made for a bit, so that the next operation makes it anew from the
    // registry (a stand-in put under the bit after the game asked the network).
    void forgetProvider(int bit) { m_providerCache.erase(bit); }

    float version() const { return 1.1f; }

    // Queries: answered at once with the providers' own bits (never 16), no key taken.
    int isLoggedInToProviders(int mask);
    int areProvidersApproved(int mask);
    int areProvidersMainUIVisible(int mask);
    int getAccountExistsForProviders(int mask);
    std::vector<std::shared_ptr<KIVUser>> getCurrentUsersForProviders(int mask);
    std::vector<std::shared_ptr<KIVProviderInfo>> getProvidersInfo(int mask);
    std::vector<std::shared_ptr<KIVBoard>> findBoardsFromProviders(
        int mask, int filter, const std::shared_ptr<KIVUser>& user);

    // Operations: the key when some provider was asked, otherwise none.
    // `settings` by provider bit: each provider gets its own entry.
    std::optional<std::string> loginToProviders(int mask, const std::map<int, Value>& settings);
    std::optional<std::string> logoutOfProviders(int mask);
    std::optional<std::string> getFriendsFromProviders(int mask, int filter, const std::string& name);
    std::optional<std::string> getFriendFromProvider(int mask, const std::string& userID);
    // Through the post's board's provider; a post without a board asks nobody.
    std::optional<std::string> postToBoardWithPostInfo(const std::shared_ptr<KIVPostInfo>& postInfo);
    // Through the first user's provider, with the whole list.
    std::optional<std::string> sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users,
        int communicationType, const std::shared_ptr<KIVInviteInfo>& inviteInfo);
    std::optional<std::string> sendInviteFreeformOnProviders(
        int mask, int communicationType, const std::string& address, const std::shared_ptr<KIVInviteInfo>& inviteInfo);
    std::optional<std::string> uploadImage(
        const std::shared_ptr<const Image>& image, int mask, const std::optional<std::string>& caption);
    std::optional<std::string> setMainUIOnProviders(int mask, bool visible);
    std::optional<std::string> launchMainUIOnProviders(int mask) { return setMainUIOnProviders(mask, true); }
    std::optional<std::string> dismissMainUIOnProviders(int mask) { return setMainUIOnProviders(mask, false); }

    // Forgets the operation after asking its outstanding providers to cancel: the last non-zero
    // reply, 0 when all cancelled, 2 for an unknown key. Nothing is posted for it.
    int cancelDistributedOperationWithKey(const std::string& key);

    // For the user operations: the first provider the user's bit selects, and a key registered
    // for that provider.
    std::shared_ptr<KIVProvider> _getProviderWithUser(const KIVUser& user);
    std::string _addToDistributedResultWithUser(const KIVProvider& provider);
    // The capability mask of a provider (0 without a description).
    static int capsOf(KIVProvider& provider);

    // Life-cycle hooks of the application; the facade has nothing to do at these moments.
    void appDidFinishLaunching() { }
    void appWillEnterForeground() { }
    void appDidEnterBackground() { }
    void appWillSuspend() { }
    void appWillTerminate() { }

    // Operations still waiting for answers (tests).
    std::size_t pendingOperationCount() const { return m_operations.size(); }

private:
    struct Selected {
        int bit;
        std::shared_ptr<KIVProvider> provider;
    };
    struct DistributedOperation {
        int providerMask = 0;
        std::vector<std::shared_ptr<KIVResult>> resultsArray;
        // The collected answer, set when the last provider answered; posted on the next pass.
        std::shared_ptr<KIVResult> finalResult;
    };
    using Ask = std::function<void(KIVProvider&, int bit, const std::string& key)>;

    std::shared_ptr<KIVProvider> accessProviderFromCache(int bit);
    std::vector<Selected> getProvidersFromMask(int mask);
    std::string getNextOperationKey();
    // `byName`: only the providers that answer a search by name are asked.
    std::optional<std::string> fanOut(int mask, int capabilities, const Ask& ask, bool byName = false);
    int providerBitOf(const void* sender) const;
    void processProviderNotification(const std::string& facadeName, const Notification& notification);
    void sendAsyncResult(const std::string& facadeName, const std::string& key);
    int queryBits(int mask, int capability, bool (KIVProviderProtocol::*answer)());

    KIVProviderRegistry m_registry;
    std::map<int, std::shared_ptr<KIVProvider>> m_providerCache;
    std::set<int> m_missingClassTraced;
    std::map<std::string, DistributedOperation> m_operations;
    std::uint32_t m_operationCounter = 0;
    std::vector<ObserverToken> m_observers;
    // Guards the zero-delay posts against a facade that is gone (a test reset).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessaly
