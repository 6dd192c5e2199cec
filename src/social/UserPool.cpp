/*
 * Links game users and network users through identity keys built by SocialUser's helpers: each
 * side has its own map, and a key found in one leads to the matching person in the other. Records
 * enter through the add methods, and the getSocialUser methods join both sides, with any cached
 * photo, into a new SocialUser. The photo map and its age queue must hold exactly the same keys,
 * and so must the name-lookup set and its queue. The lock guards only which pool is installed, not
 * the contents of a pool.
 */
#include "social/UserPool.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/vo/BaseUserVO.h"
#include "social/SocialUser.h"
#include "social/network/KIV.h"
#include "social/network/KIVUser.h"

#include <algorithm>
#include <mutex>

namespace tessaly {

namespace {

// Read or replace the slot only with poolLock() held; the reference itself gives no protection.
std::shared_ptr<UserPool>& poolSlot()
{
    static std::shared_ptr<UserPool> pool;
    return pool;
}

std::mutex& poolLock()
{
    static std::mutex lock;
    return lock;
}

constexpr std::size_t kNameLookupKeysKept = 256;

// The network order of the pool's own lookups; the address book is not in it.
const std::vector<std::string>& poolSocialPriority()
{
    static const std::vector<std::string> order { "fbm", "openfeint", "gamecenter" };
    return order;
}

} // namespace

std::shared_ptr<UserPool> UserPool::sharedInstance()
{
    std::lock_guard lock(poolLock());
    auto& pool = poolSlot();
    if (!pool)
        pool = std::make_shared<UserPool>();
    return pool;
}

std::shared_ptr<UserPool> UserPool::install(std::shared_ptr<UserPool> pool)
{
    {
        std::lock_guard lock(poolLock());
        std::swap(poolSlot(), pool);
    }
    // After the swap the parameter holds the former pool. It leaves outside the lock, so a caller
    // that drops the result destroys that pool without holding the mutex.
    return pool;
}

void UserPool::addBaseUserVO(const std::shared_ptr<BaseUserVO>& user)
{
    if (!user || !user->userId || user->userId->empty()) {
        TRACE_LINE(kTraceErr, "game user without a uid not pooled");
        return;
    }
    // The primary id and type must be set even when a secondary network would give a key. A
    // primary pair of an unknown network passes if a secondary one does give a key.
    if (!user->sn_id || user->sn_id->empty() || !user->sn_type
        || SocialUser::getUniqueSocialKeysFromBaseUserVO(user.get()).empty()) {
        TRACE_LINE(kTraceErr, "game user {} without a network identity not pooled", *user->userId);
        return;
    }
    auto held = m_uidToBaseUser.find(*user->userId);
    if (held != m_uidToBaseUser.end() && held->second == user)
        return;
    // The old record's keys are read before the assignment below overwrites it. They are erased
    // before the new ones go in, so with old keys A and B and new keys B and C, A disappears while
    // B and C lead to the new record.
    std::vector<std::string> oldKeys;
    if (held != m_uidToBaseUser.end())
        oldKeys = SocialUser::getUniqueSocialKeysFromBaseUserVO(held->second.get());
    m_uidToBaseUser[*user->userId] = user;
    for (const auto& key : oldKeys)
        m_socialKeyToBaseUser.erase(key);
    for (const auto& key : SocialUser::getUniqueSocialKeysFromBaseUserVO(user.get()))
        m_socialKeyToBaseUser[key] = user;
}

void UserPool::addKIVUser(const std::shared_ptr<KIVUser>& user)
{
    // A null user or an empty id ends here without asking for a key. A later user with the same
    // key replaces the earlier one.
    auto key = user && !user->userID.empty() ? SocialUser::getUniqueSocialKeyFromKIVUser(user.get()) : std::nullopt;
    if (!key) {
        TRACE_LINE(kTraceErr, "network user without an id or of an unknown network not pooled");
        return;
    }
    m_socialKeyToKIVUser[*key] = user;
}

std::shared_ptr<KIVUser> UserPool::getKIVUserForBaseUser(const BaseUserVO* user) const
{
    // Hits are gathered by network first, because the keys come in the user's own order and not in
    // priority order. With a pooled Game Center primary and a pooled Facebook secondary, the
    // Facebook user is returned.
    std::map<std::string, std::shared_ptr<KIVUser>> hits;
    for (const auto& key : SocialUser::getUniqueSocialKeysFromBaseUserVO(user)) {
        auto found = m_socialKeyToKIVUser.find(key);
        if (found == m_socialKeyToKIVUser.end())
            continue;
        if (auto type = SocialUser::getSocialNetworkType(found->second->associatedProvider))
            hits[*type] = found->second;
    }
    for (const auto& type : poolSocialPriority())
        if (auto hit = hits.find(type); hit != hits.end())
            return hit->second;
    return nullptr;
}

std::shared_ptr<BaseUserVO> UserPool::getBaseUserForKIVUser(const KIVUser* user) const
{
    auto key = SocialUser::getUniqueSocialKeyFromKIVUser(user);
    return key ? getBaseUserForSocialKey(*key) : nullptr;
}

std::shared_ptr<BaseUserVO> UserPool::getBaseUserForUid(const std::string& uid) const
{
    auto found = m_uidToBaseUser.find(uid);
    return found == m_uidToBaseUser.end() ? nullptr : found->second;
}

std::shared_ptr<BaseUserVO> UserPool::getBaseUserForSocialKey(const std::string& key) const
{
    auto found = m_socialKeyToBaseUser.find(key);
    return found == m_socialKeyToBaseUser.end() ? nullptr : found->second;
}

std::shared_ptr<KIVUser> UserPool::getKIVUserForSocialKey(const std::string& key) const
{
    auto found = m_socialKeyToKIVUser.find(key);
    return found == m_socialKeyToKIVUser.end() ? nullptr : found->second;
}

std::shared_ptr<SocialUser> UserPool::getSocialUserForUid(const std::string& uid)
{
    auto base = getBaseUserForUid(uid);
    if (!base)
        return nullptr;
    auto social = SocialUser::initWithBaseUser(base);
    if (auto network = getKIVUserForBaseUser(base.get())) {
        social->user = network;
        auto key = SocialUser::getUniqueSocialKeyFromKIVUser(network.get());
        // The photo is sought under the chosen network user's key, and one the new SocialUser
        // already has is kept.
        if (auto photo = key ? photoForSocialKey(*key) : nullptr; photo && !social->photoFromKIV)
            social->photoFromKIV = photo;
    }
    return social;
}

std::shared_ptr<SocialUser> UserPool::getSocialUserForSocialKey(const std::string& key)
{
    // A registered game user goes through the uid path, so the network user attached may belong to
    // a network of higher priority than the key's.
    if (auto base = getBaseUserForSocialKey(key))
        return getSocialUserForUid(base->userId.value_or(""));
    auto network = getKIVUserForSocialKey(key);
    if (!network)
        return nullptr;
    auto social = SocialUser::initWithKIVuser(network);
    if (auto photo = photoForSocialKey(key))
        social->photoFromKIV = photo;
    return social;
}

void UserPool::addPhotoForSocialKey(const std::string& key, std::shared_ptr<Image> photo)
{
    if (!photo)
        return;
    // Trimming comes before the insert: a photo arriving at 500 entries cuts the cache to 75 and
    // then makes it 76. Re-adding a held key at the limit trims too, and may drop that very key
    // first.
    if (m_socialKeyToPhotoCache.size() >= kPhotoCacheLimit)
        trimPhotoCache();
    // The find must succeed because map and queue hold the same keys; erasing the end iterator
    // would be undefined behaviour.
    if (m_socialKeyToPhotoCache.erase(key))
        m_photoCacheSocialKeysAge.erase(
            std::find(m_photoCacheSocialKeysAge.begin(), m_photoCacheSocialKeysAge.end(), key));
    m_socialKeyToPhotoCache[key] = std::move(photo);
    m_photoCacheSocialKeysAge.push_back(key);
}

std::shared_ptr<Image> UserPool::photoForSocialKey(const std::string& key) const
{
    auto found = m_socialKeyToPhotoCache.find(key);
    return found == m_socialKeyToPhotoCache.end() ? nullptr : found->second;
}

void UserPool::didReceiveMemoryWarning()
{
    TRACE_LINE(kTraceInfo, "photo cache of {} trimmed to the newest {}", m_socialKeyToPhotoCache.size(),
        std::min(m_socialKeyToPhotoCache.size(), kPhotoCacheKeep));
    trimPhotoCache();
}

void UserPool::trimPhotoCache()
{
    while (m_photoCacheSocialKeysAge.size() > kPhotoCacheKeep) {
        m_socialKeyToPhotoCache.erase(m_photoCacheSocialKeysAge.front());
        m_photoCacheSocialKeysAge.pop_front();
    }
}

std::vector<std::shared_ptr<KIVUser>> UserPool::getKIVUsersToCheckForAppFriend() const
{
    std::vector<std::shared_ptr<KIVUser>> users;
    // Any stored experience value counts as known, so storing kAppFriendAsked keeps a friend from
    // being listed again.
    for (const auto& [key, user] : m_socialKeyToKIVUser) {
        const int bit = user->associatedProvider;
        if ((bit == KIV::kFacebook || bit == KIV::kGameCenter || bit == KIV::kOpenFeint)
            && !m_socialKeyToXP.contains(key))
            users.push_back(user);
    }
    return users;
}

void UserPool::setAppFriendXPForSocialKey(const std::string& key, std::int32_t xp)
{
    m_socialKeyToXP[key] = xp;
}

std::optional<std::int32_t> UserPool::getAppFriendXPForSocialKey(const std::string& key) const
{
    // A registered game user without experience reads as 0, not as none, and hides any value
    // stored for the key.
    if (auto base = getBaseUserForSocialKey(key))
        return base->xp ? intValue(*base->xp) : 0;
    auto found = m_socialKeyToXP.find(key);
    if (found == m_socialKeyToXP.end())
        return std::nullopt;
    return found->second;
}

void UserPool::addNameLookupKey(const std::string& key)
{
    // A repeated key keeps its old place in the queue. Since each call adds at most one key,
    // dropping one is enough: the 257th pushes out the first.
    if (!m_nameLookupKeys.insert(key).second)
        return;
    m_nameLookupOrder.push_back(key);
    if (m_nameLookupOrder.size() > kNameLookupKeysKept) {
        m_nameLookupKeys.erase(m_nameLookupOrder.front());
        m_nameLookupOrder.pop_front();
    }
}

} // namespace tessaly
