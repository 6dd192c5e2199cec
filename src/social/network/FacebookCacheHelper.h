#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class KIVUser;
class Timer;
class UserDefaults;

// What the Facebook provider keeps across launches: the application id, the logged-in player and,
// per player (the cache owner), the provider's properties, the friends map and the friends'
// photos, in the user defaults; friends and photos carry a lifetime in days and are dropped once
// older. The access token and its expiry are a secret: they live under the same key names in an
// owner-only file of the application home, never in the defaults file, and nothing here traces
// them. Every write is saved at once, except photos: a batch of them arriving together is saved
// in one write, kPhotoWriteDelay seconds after the first. Main thread only.
class FacebookCacheHelper {
public:
    static constexpr const char* kAccessTokenKey = "FBAccessTokenKey";
    static constexpr const char* kExpirationDateKey = "FBExpirationDateKey";
    static constexpr const char* kAppIdKey = "FBAppId";
    static constexpr const char* kCurrentUserKey = "FBCurrentUser";
    static constexpr const char* kKeyPrefix = "FBProvider_";
    static constexpr const char* kPropertiesKey = "FBProperties";
    static constexpr const char* kFriendsKey = "FBFriends";
    static constexpr const char* kPhotoSuffix = "photo";
    static constexpr const char* kDateEntry = "date";
    static constexpr const char* kDaysEntry = "days";
    static constexpr const char* kFriendsEntry = "friends";
    static constexpr const char* kImageEntry = "uiImage";

    static constexpr double kPhotoWriteDelay = 2.0;

    using FriendsMap = std::map<std::string, std::shared_ptr<KIVUser>>;

    static FacebookCacheHelper& sharedInstance();

    // The owner-only file that holds the token, in the current application home.
    static std::filesystem::path sessionFile();

    void cacheFacebookToken(const std::string& token, double expirationDate);
    std::optional<std::string> getAccessToken() const;
    std::optional<double> getAccessTokenExpiration() const;
    void deleteFacebookToken();

    void cacheAppId(const std::string& appId);
    std::optional<std::string> getAppId() const;

    void cacheCurrentUser(const std::shared_ptr<KIVUser>& user);
    std::shared_ptr<KIVUser> getCurrentUser() const;
    void deleteCurrentUser();

    // A null value removes the property.
    void cacheProperty(const std::string& name, const Value& value);
    // Null when absent.
    Value getProperty(const std::string& name);

    void cacheFriends(const FriendsMap& friends, std::int64_t days);
    bool isFriendsCacheInvalidated();
    std::optional<FriendsMap> getFriends();

    std::string getPhotoCacheKey(const std::string& userId);
    void cachePhoto(const std::vector<std::uint8_t>& bytes, const std::string& userId, std::int64_t days);
    bool isPhotoCacheInvalidatedForUser(const std::string& userId);
    std::optional<std::vector<std::uint8_t>> getPhoto(const std::string& userId);

    const std::string& cacheOwner() const { return m_cacheOwner; }
    void setCacheOwner(std::string owner) { m_cacheOwner = std::move(owner); }

    // "FBProvider_<owner>_<key>" and "_<suffix>" when one is given; empty (and an error traced) when
    // no owner is set.
    std::string getOwnerSpecificCacheKey(const std::string& key, const std::string& suffix = {}) const;

private:
    // A dated entry under the key when it is there and fresh; a stale one is removed.
    std::optional<Value> freshEntry(const std::string& key);
    void write(const std::string& key, const Value& value, bool now = true);

    std::string m_cacheOwner;
    std::shared_ptr<Timer> m_photoWrite;
};

} // namespace tessaly
