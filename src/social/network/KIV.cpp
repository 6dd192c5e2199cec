#include "social/network/KIV.h"

#include "foundation/RunLoop.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIVBoard.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProvider.h"
#include "social/network/KIVProviderInfo.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"

namespace tessaly {

namespace {

std::unique_ptr<KIV>& facadeSlot()
{
    static std::unique_ptr<KIV> facade;
    return facade;
}

// Provider notification, facade notification.
constexpr std::array<std::pair<const char*, const char*>, 12> kNotificationPairs { {
    { KIVProviderNotification::kLoginComplete, KIV::kLoginComplete },
    { KIVProviderNotification::kLogoutComplete, KIV::kLogoutComplete },
    { KIVProviderNotification::kGetUsersComplete, KIV::kGetFriendsComplete },
    { KIVProviderNotification::kPostToBoardComplete, KIV::kPostToBoardComplete },
    { KIVProviderNotification::kSendInviteComplete, KIV::kSendInviteComplete },
    { KIVProviderNotification::kSendFreeformInviteComplete, KIV::kSendFreeformInviteComplete },
    { KIVProviderNotification::kLikeUserComplete, KIV::kLikeUserComplete },
    { KIVProviderNotification::kLikeUserImageComplete, KIV::kLikeUserImageComplete },
    { KIVProviderNotification::kGetUserPhotoComplete, KIV::kGetUserPhotoComplete },
    { KIVProviderNotification::kUploadImageComplete, KIV::kUploadImageComplete },
    { KIVProviderNotification::kSetMainUIVisibilityComplete, KIV::kSetMainUIVisibilityComplete },
    { KIVProviderNotification::kMetadataAvailable, KIV::kMetadataAvailable },
} };

bool holds(int caps, int needed)
{
    return (caps & needed) == needed;
}

} // namespace

KIV& KIV::sharedInstance()
{
    auto& facade = facadeSlot();
    if (!facade)
        facade = std::make_unique<KIV>();
    return *facade;
}

std::unique_ptr<KIV> KIV::install(std::unique_ptr<KIV> facade)
{
    std::swap(facadeSlot(), facade);
    return facade;
}

KIV::KIV()
{
    auto& center = NotificationCenter::defaultCenter();
    for (const auto& [providerName, facadeName] : kNotificationPairs)
        m_observers.push_back(center.observe(providerName, nullptr,
            [this, name = std::string(facadeName)](const Notification& n) { processProviderNotification(name, n); }));
}

KIV::~KIV()
{
    *m_alive = false;
}

int KIV::capsOf(KIVProvider& provider)
{
    auto info = provider.getInfo();
    return info ? info->caps : 0;
}

// ---- Providers

std::shared_ptr<KIVProvider> KIV::accessProviderFromCache(int bit)
{
    if (auto it = m_providerCache.find(bit); it != m_providerCache.end())
        return it->second;
    auto provider = m_registry.create(bit);
    if (!provider) {
        if (m_missingClassTraced.insert(bit).second)
            TRACE_LINE(kTraceWarn, "No provider class for provider {}: it selects no provider", bit);
        return nullptr;
    }
    m_providerCache[bit] = provider;
    return provider;
}

std::vector<KIV::Selected> KIV::getProvidersFromMask(int mask)
{
    std::vector<Selected> selected;
    for (int bit : kProviderOrder)
        if ((mask & bit) || (mask & kAllProviders))
            if (auto provider = accessProviderFromCache(bit))
                selected.push_back({ bit, std::move(provider) });
    return selected;
}

int KIV::providerBitOf(const void* sender) const
{
    for (const auto& [bit, provider] : m_providerCache)
        if (provider->senderIdentity() == sender)
            return bit;
    return 0;
}

// ---- Queries

int KIV::queryBits(int mask, int capability, bool (KIVProviderProtocol::*answer)())
{
    int bits = 0;
    for (const auto& [bit, provider] : getProvidersFromMask(mask)) {
        auto info = provider->getInfo();
        if (holds(info ? info->caps : 0, capability) && ((*provider).*answer)())
            bits |= info ? info->provider : bit;
    }
    return bits;
}

int KIV::isLoggedInToProviders(int mask)
{
    return queryBits(mask, kCapLogin, &KIVProviderProtocol::isLoggedIn);
}

int KIV::areProvidersApproved(int mask)
{
    return queryBits(mask, kCapApproval, &KIVProviderProtocol::isApproved);
}

int KIV::areProvidersMainUIVisible(int mask)
{
    return queryBits(mask, kCapMainUI, &KIVProviderProtocol::isMainUIVisible);
}

int KIV::getAccountExistsForProviders(int mask)
{
    return queryBits(mask, 0, &KIVProviderProtocol::accountExistsOnDevice);
}

std::vector<std::shared_ptr<KIVUser>> KIV::getCurrentUsersForProviders(int mask)
{
    std::vector<std::shared_ptr<KIVUser>> users;
    for (const auto& [bit, provider] : getProvidersFromMask(mask))
        if (holds(capsOf(*provider), kCapCurrentUser))
            if (auto user = provider->currentUser())
                users.push_back(std::move(user));
    return users;
}

std::vector<std::shared_ptr<KIVProviderInfo>> KIV::getProvidersInfo(int mask)
{
    std::vector<std::shared_ptr<KIVProviderInfo>> infos;
    for (const auto& [bit, provider] : getProvidersFromMask(mask))
        if (auto info = provider->getInfo())
            infos.push_back(std::move(info));
    return infos;
}

std::vector<std::shared_ptr<KIVBoard>> KIV::findBoardsFromProviders(
    int mask, int filter, const std::shared_ptr<KIVUser>& user)
{
    std::vector<std::shared_ptr<KIVBoard>> boards;
    for (const auto& [bit, provider] : getProvidersFromMask(mask)) {
        if (!holds(capsOf(*provider), kCapBoards))
            continue;
        const Value found = provider->findBoardsWithFilter(filter, user);
        for (const Value& item : found[KIVResult::kBoardsKey].items())
            if (auto board = KIVBoard::from(item))
                boards.push_back(std::move(board));
    }
    return boards;
}

// ---- Operations

std::string KIV::getNextOperationKey()
{
    return std::to_string(m_operationCounter++);
}

std::optional<std::string> KIV::fanOut(int mask, int capabilities, const Ask& ask, bool byName)
{
    const auto selected = getProvidersFromMask(mask);
    const std::string key = getNextOperationKey();
    std::vector<Selected> asked;
    int awaited = 0;
    for (const auto& candidate : selected)
        if (holds(capsOf(*candidate.provider), capabilities)
            && (!byName || candidate.provider->searchesUsersByName())) {
            asked.push_back(candidate);
            awaited |= candidate.bit;
        }
    if (asked.empty())
        return std::nullopt;
    // Registered before anyone is asked, so an answer given inside the call is collected too. Only
    // the providers asked are awaited: a bit that asks nobody must not hold the operation open.
    m_operations[key].providerMask = awaited;
    for (const auto& [bit, provider] : asked)
        ask(*provider, bit, key);
    return key;
}

std::optional<std::string> KIV::loginToProviders(int mask, const std::map<int, Value>& settings)
{
    return fanOut(mask, kCapLogin, [&settings](KIVProvider& provider, int bit, const std::string& key) {
        auto it = settings.find(bit);
        provider.loginWithSettings(it == settings.end() ? Value() : it->second, key);
    });
}

std::optional<std::string> KIV::logoutOfProviders(int mask)
{
    return fanOut(mask, kCapLogin | kCapLogout,
        [](KIVProvider& provider, int, const std::string& key) { provider.logoutUsingOperationKey(key); });
}

std::optional<std::string> KIV::getFriendsFromProviders(int mask, int filter, const std::string& name)
{
    return fanOut(
        mask, kCapFriends,
        [filter, &name](KIVProvider& provider, int, const std::string& key) {
            if (filter & kFilterByName)
                provider.getUserByName(name, nullptr, key);
            else
                provider.getUsersWithFilter(filter, nullptr, key);
        },
        (filter & kFilterByName) != 0);
}

std::optional<std::string> KIV::getFriendFromProvider(int mask, const std::string& userID)
{
    return fanOut(mask, kCapFriends,
        [&userID](KIVProvider& provider, int, const std::string& key) { provider.getUserByID(userID, key); });
}

std::optional<std::string> KIV::postToBoardWithPostInfo(const std::shared_ptr<KIVPostInfo>& postInfo)
{
    const int mask = postInfo && postInfo->board ? postInfo->board->providerType : 0;
    return fanOut(mask, kCapBoards, [&postInfo](KIVProvider& provider, int, const std::string& key) {
        provider.postToBoardWithPostInfo(postInfo, key);
    });
}

std::optional<std::string> KIV::sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users,
    int communicationType, const std::shared_ptr<KIVInviteInfo>& inviteInfo)
{
    const int mask = !users.empty() && users.front() ? users.front()->associatedProvider : 0;
    return fanOut(mask, kCapInvites,
        [&users, communicationType, &inviteInfo](KIVProvider& provider, int, const std::string& key) {
            provider.sendInviteToUsers(users, communicationType, inviteInfo, key);
        });
}

std::optional<std::string> KIV::sendInviteFreeformOnProviders(
    int mask, int communicationType, const std::string& address, const std::shared_ptr<KIVInviteInfo>& inviteInfo)
{
    return fanOut(mask, kCapInvites | kCapFreeformInvites,
        [communicationType, &address, &inviteInfo](KIVProvider& provider, int, const std::string& key) {
            provider.sendInviteFreeformWithCommunicationType(communicationType, address, inviteInfo, key);
        });
}

std::optional<std::string> KIV::uploadImage(
    const std::shared_ptr<const Image>& image, int mask, const std::optional<std::string>& caption)
{
    return fanOut(mask, kCapImageUpload, [&image, &caption](KIVProvider& provider, int, const std::string& key) {
        provider.uploadImage(image, caption, key);
    });
}

std::optional<std::string> KIV::setMainUIOnProviders(int mask, bool visible)
{
    return fanOut(mask, kCapMainUI,
        [visible](KIVProvider& provider, int, const std::string& key) { provider.setMainUIVisible(visible, key); });
}

int KIV::cancelDistributedOperationWithKey(const std::string& key)
{
    auto it = m_operations.find(key);
    if (it == m_operations.end())
        return 2;
    const int outstanding = it->second.providerMask;
    // Forgotten before the providers hear of it, so an answer a provider gives while cancelling
    // is dropped like any late one.
    m_operations.erase(it);
    int reply = 0;
    for (const auto& [bit, provider] : getProvidersFromMask(outstanding))
        if (outstanding & bit)
            if (int code = provider->cancelOperationWithKey(key); code != 0)
                reply = code;
    return reply;
}

// ---- User operations

std::shared_ptr<KIVProvider> KIV::_getProviderWithUser(const KIVUser& user)
{
    auto selected = getProvidersFromMask(user.associatedProvider);
    return selected.empty() ? nullptr : selected.front().provider;
}

std::string KIV::_addToDistributedResultWithUser(const KIVProvider& provider)
{
    const std::string key = getNextOperationKey();
    m_operations[key].providerMask = providerBitOf(provider.senderIdentity());
    return key;
}

// ---- Answers

void KIV::processProviderNotification(const std::string& facadeName, const Notification& notification)
{
    const int senderBit = providerBitOf(notification.sender);
    if (senderBit == 0) {
        TRACE_LINE(kTraceErr, "ERROR Provider answer from an unknown sender dropped (notification = {})", facadeName);
        return;
    }
    if (facadeName == kMetadataAvailable) {
        NotificationCenter::defaultCenter().post(facadeName, this, notification.userInfo);
        return;
    }
    auto result = KIVResult::from(notification.userInfo);
    if (!result) {
        TRACE_LINE(kTraceErr, "ERROR Provider answer without a result dropped (notification = {}, provider = {})",
            facadeName, senderBit);
        return;
    }
    if (!result->operationKey) {
        // An event no call asked for (a login on the network's own screens): passed on at once.
        auto wrapper = std::make_shared<KIVResult>(std::vector<Value> { KIVResult::toValue(result) },
            std::vector<Value> { Value(result->associatedProvider) });
        NotificationCenter::defaultCenter().post(facadeName, this, KIVResult::toValue(wrapper));
        return;
    }
    const std::string& key = *result->operationKey;
    auto it = m_operations.find(key);
    if (it == m_operations.end()) {
        TRACE_LINE(kTraceErr,
            "ERROR Pending distributed operation not found (notification = {}, provider = {}, opKey = {}, result = {})",
            facadeName, result->associatedProvider, key, result->description());
        return;
    }
    DistributedOperation& operation = it->second;
    if (!(operation.providerMask & senderBit)) {
        TRACE_LINE(kTraceErr,
            "ERROR Answer of a provider not awaited dropped (notification = {}, provider = {}, opKey = {})", facadeName,
            senderBit, key);
        return;
    }
    operation.providerMask &= ~senderBit;
    operation.resultsArray.push_back(result);
    if (operation.providerMask != 0)
        return;
    std::vector<Value> objects;
    std::vector<Value> keys;
    for (const auto& answer : operation.resultsArray) {
        objects.push_back(KIVResult::toValue(answer));
        keys.emplace_back(answer->associatedProvider);
    }
    operation.finalResult = std::make_shared<KIVResult>(objects, keys);
    operation.finalResult->operationKey = key;
    RunLoop::main().performAfterDelay(0, [this, alive = m_alive, facadeName, key] {
        if (*alive)
            sendAsyncResult(facadeName, key);
    });
}

void KIV::sendAsyncResult(const std::string& facadeName, const std::string& key)
{
    auto it = m_operations.find(key);
    if (it == m_operations.end())
        return; // cancelled in between: nothing is posted
    auto finalResult = std::move(it->second.finalResult);
    m_operations.erase(it);
    NotificationCenter::defaultCenter().post(facadeName, this, KIVResult::toValue(finalResult));
}

} // namespace tessaly
