#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

class BaseUserVO;
class Image;
class KIVUser;
class SocialUser;

// The process-wide registry of people: game users by uid and by every network identity they
// carry, network users by identity, downloaded photos by identity (at most 500; then the 75
// newest are kept, as after a memory warning), and the experience of network friends who play.
// A record that breaks its invariants (no uid, no network id, an unknown network) is not entered
// and is traced. Main thread only.
class UserPool {
public:
    static constexpr std::size_t kPhotoCacheLimit = 500;
    static constexpr std::size_t kPhotoCacheKeep = 75;
    // The mark of a network friend sent to the server to learn whether the friend plays.
    static constexpr std::int32_t kAppFriendAsked = 2147483647;

    static std::shared_ptr<UserPool> sharedInstance();
    // The pool answering sharedInstance() from now on (none: the next ask makes an empty one);
    // returns the one it replaces.
    static std::shared_ptr<UserPool> install(std::shared_ptr<UserPool> pool);

    void addBaseUserVO(const std::shared_ptr<BaseUserVO>& user);
    void addKIVUser(const std::shared_ptr<KIVUser>& user);
    // The game user's network user by the rules' priority; an address-book contact never counts.
    std::shared_ptr<KIVUser> getKIVUserForBaseUser(const BaseUserVO* user) const;
    std::shared_ptr<BaseUserVO> getBaseUserForKIVUser(const KIVUser* user) const;
    std::shared_ptr<BaseUserVO> getBaseUserForUid(const std::string& uid) const;
    std::shared_ptr<BaseUserVO> getBaseUserForSocialKey(const std::string& key) const;
    std::shared_ptr<KIVUser> getKIVUserForSocialKey(const std::string& key) const;
    std::shared_ptr<SocialUser> getSocialUserForUid(const std::string& uid);
    std::shared_ptr<SocialUser> getSocialUserForSocialKey(const std::string& key);

    // Photos: a re-added key becomes the newest; reading a photo does not refresh its age.
    void addPhotoForSocialKey(const std::string& key, std::shared_ptr<Image> photo);
    std::shared_ptr<Image> photoForSocialKey(const std::string& key) const;
    std::size_t photoCount() const { return m_socialKeyToPhotoCache.size(); }
    // Oldest first.
    const std::deque<std::string>& photoCacheSocialKeysAge() const { return m_photoCacheSocialKeysAge; }
    // Trims the photo cache to the newest 75.
    void didReceiveMemoryWarning();

    // The pooled Facebook, Game Center and OpenFeint users whose play is not known yet.
    std::vector<std::shared_ptr<KIVUser>> getKIVUsersToCheckForAppFriend() const;
    void setAppFriendXPForSocialKey(const std::string& key, std::int32_t xp);
    // The registered game user's experience, else the stored one, else none.
    std::optional<std::int32_t> getAppFriendXPForSocialKey(const std::string& key) const;

    // Operation keys of the social users' name lookups: the social manager leaves a friends
    // answer under one of these to the social user that asked. The latest 256 are kept.
    void addNameLookupKey(const std::string& key);
    bool isNameLookupKey(const std::string& key) const { return m_nameLookupKeys.contains(key); }

    // Whether Game Center photos may be asked for (the social manager's switch, off by default).
    bool isGetPhotoAllowed = false;

private:
    void trimPhotoCache();

    std::map<std::string, std::shared_ptr<BaseUserVO>> m_uidToBaseUser;
    std::map<std::string, std::shared_ptr<BaseUserVO>> m_socialKeyToBaseUser;
    std::map<std::string, std::shared_ptr<KIVUser>> m_socialKeyToKIVUser;
    std::map<std::string, std::shared_ptr<Image>> m_socialKeyToPhotoCache;
    std::map<std::string, std::int32_t> m_socialKeyToXP;
    std::deque<std::string> m_photoCacheSocialKeysAge;
    std::set<std::string> m_nameLookupKeys;
    std::deque<std::string> m_nameLookupOrder;
};

} // namespace tessaly
