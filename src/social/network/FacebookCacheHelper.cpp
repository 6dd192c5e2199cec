#include "social/network/FacebookCacheHelper.h"

#include "foundation/ApplicationHome.h"
#include "foundation/PrivateDefaults.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIVUser.h"

#include <system_error>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

constexpr double kSecondsPerDay = 86400.0;

UserDefaults& facebookDefaults()
{
    return *UserDefaults::standardUserDefaults();
}

// The login's own store, the owner's alone (one per application home).
PrivateDefaults& facebookLoginStore()
{
    static PrivateDefaults store([] { return FacebookCacheHelper::sessionFile(); });
    return store;
}

UserDefaults& facebookSessionStore()
{
    return facebookLoginStore().store();
}

void saveSessionStore()
{
    if (Status saved = facebookLoginStore().save(); !saved)
        TRACE_LINE(kTraceErr, "ERROR The Facebook login could not be saved: {}", saved.error());
}

} // namespace

FacebookCacheHelper& FacebookCacheHelper::sharedInstance()
{
    static FacebookCacheHelper instance;
    return instance;
}

fs::path FacebookCacheHelper::sessionFile()
{
    return ApplicationHome::current()->root() / "private" / "facebook-session.plist";
}

void FacebookCacheHelper::write(const std::string& key, const Value& value, bool now)
{
    UserDefaults& defaults = facebookDefaults();
    if (value.isNullish())
        defaults.removeObjectForKey(key);
    else if (Status set = defaults.setObject(value, key); !set)
        TRACE_LINE(kTraceErr, "ERROR Facebook cache entry {} not stored: {}", key, set.error());
    if (now) {
        defaults.synchronize();
        return;
    }
    if (m_photoWrite && m_photoWrite->isValid())
        return; // the batch's write is on its way
    // The whole defaults file is rewritten on each write: photos arriving together share one.
    std::weak_ptr<UserDefaults> owner = UserDefaults::standardUserDefaults();
    m_photoWrite = RunLoop::main().performAfterDelay(kPhotoWriteDelay, [owner] {
        if (auto defaults = owner.lock())
            defaults->synchronize();
    });
}

// ---- The login: token (owner-only file), application id, current user.

void FacebookCacheHelper::cacheFacebookToken(const std::string& token, double expirationDate)
{
    UserDefaults& store = facebookSessionStore();
    store.setString(token, kAccessTokenKey);
    store.setDate(expirationDate, kExpirationDateKey);
    saveSessionStore();
}

std::optional<std::string> FacebookCacheHelper::getAccessToken() const
{
    return facebookSessionStore().stringForKey(kAccessTokenKey);
}

std::optional<double> FacebookCacheHelper::getAccessTokenExpiration() const
{
    return facebookSessionStore().dateForKey(kExpirationDateKey);
}

void FacebookCacheHelper::deleteFacebookToken()
{
    UserDefaults& store = facebookSessionStore();
    store.removeObjectForKey(kAccessTokenKey);
    store.removeObjectForKey(kExpirationDateKey);
    saveSessionStore();
}

void FacebookCacheHelper::cacheAppId(const std::string& appId)
{
    write(kAppIdKey, Value(appId));
}

std::optional<std::string> FacebookCacheHelper::getAppId() const
{
    return facebookDefaults().stringForKey(kAppIdKey);
}

void FacebookCacheHelper::cacheCurrentUser(const std::shared_ptr<KIVUser>& user)
{
    write(kCurrentUserKey, user ? user->encodeWithCoder() : Value());
}

std::shared_ptr<KIVUser> FacebookCacheHelper::getCurrentUser() const
{
    auto archive = facebookDefaults().objectForKey(kCurrentUserKey);
    if (!archive)
        return nullptr;
    auto user = KIVUser::initWithCoder(*archive);
    return user ? *user : nullptr;
}

void FacebookCacheHelper::deleteCurrentUser()
{
    write(kCurrentUserKey, Value());
}

// ---- Per-player entries.

std::string FacebookCacheHelper::getOwnerSpecificCacheKey(const std::string& key, const std::string& suffix) const
{
    if (m_cacheOwner.empty()) {
        TRACE_LINE(kTraceErr, "ERROR cache owner is not set yet");
        return {};
    }
    std::string out = std::string(kKeyPrefix) + m_cacheOwner + "_" + key;
    if (!suffix.empty())
        out += "_" + suffix;
    return out;
}

void FacebookCacheHelper::cacheProperty(const std::string& name, const Value& value)
{
    std::string key = getOwnerSpecificCacheKey(kPropertiesKey);
    if (key.empty())
        return;
    Value properties = facebookDefaults().dictionaryForKey(key).value_or(Value::dictionary());
    if (value.isNullish())
        properties.remove(name);
    else
        properties.set(name, value);
    write(key, properties);
}

Value FacebookCacheHelper::getProperty(const std::string& name)
{
    std::string key = getOwnerSpecificCacheKey(kPropertiesKey);
    if (key.empty())
        return {};
    auto properties = facebookDefaults().dictionaryForKey(key);
    if (!properties)
        return {};
    const Value* value = properties->find(name);
    if (!value || (value->isBytes() && value->asBytes().empty()))
        return {};
    return *value;
}

std::optional<Value> FacebookCacheHelper::freshEntry(const std::string& key)
{
    if (key.empty())
        return std::nullopt;
    auto entry = facebookDefaults().dictionaryForKey(key);
    if (!entry)
        return std::nullopt;
    // An entry without a date is as good as a stale one.
    const Value& date = (*entry)[kDateEntry];
    bool dated = date.isDate() || date.isNumber();
    double written = date.isDate() ? date.asDate() : dated ? date.asDouble() : 0.0;
    double ageInDays = (RunLoop::main().now() - written) / kSecondsPerDay;
    if (!dated || ageInDays > double((*entry)[kDaysEntry].asInt())) {
        write(key, Value());
        return std::nullopt;
    }
    return entry;
}

void FacebookCacheHelper::cacheFriends(const FriendsMap& friends, std::int64_t days)
{
    std::string key = getOwnerSpecificCacheKey(kFriendsKey);
    if (key.empty())
        return;
    Value archive = Value::dictionary();
    for (const auto& [id, user] : friends)
        if (user)
            archive.set(id, user->encodeWithCoder());
    write(key,
        Value::dictionary({ { kDateEntry, Value::date(RunLoop::main().now()) }, { kFriendsEntry, archive },
            { kDaysEntry, Value::integer(days) } }));
}

bool FacebookCacheHelper::isFriendsCacheInvalidated()
{
    return !freshEntry(getOwnerSpecificCacheKey(kFriendsKey));
}

std::optional<FacebookCacheHelper::FriendsMap> FacebookCacheHelper::getFriends()
{
    auto entry = freshEntry(getOwnerSpecificCacheKey(kFriendsKey));
    if (!entry || !(*entry)[kFriendsEntry].isKeyed())
        return std::nullopt;
    FriendsMap friends;
    for (const auto& [id, archive] : (*entry)[kFriendsEntry].entries())
        if (auto user = KIVUser::initWithCoder(archive))
            friends[id] = *user;
    return friends;
}

std::string FacebookCacheHelper::getPhotoCacheKey(const std::string& userId)
{
    return getOwnerSpecificCacheKey(userId, kPhotoSuffix);
}

void FacebookCacheHelper::cachePhoto(
    const std::vector<std::uint8_t>& bytes, const std::string& userId, std::int64_t days)
{
    std::string key = getPhotoCacheKey(userId);
    if (key.empty())
        return;
    write(key,
        Value::dictionary({ { kDateEntry, Value::date(RunLoop::main().now()) }, { kImageEntry, Value::bytes(bytes) },
            { kDaysEntry, Value::integer(days) } }),
        false);
}

bool FacebookCacheHelper::isPhotoCacheInvalidatedForUser(const std::string& userId)
{
    return !freshEntry(getPhotoCacheKey(userId));
}

std::optional<std::vector<std::uint8_t>> FacebookCacheHelper::getPhoto(const std::string& userId)
{
    auto entry = freshEntry(getPhotoCacheKey(userId));
    if (!entry || !(*entry)[kImageEntry].isBytes())
        return std::nullopt;
    return (*entry)[kImageEntry].asBytes();
}

} // namespace tessaly
