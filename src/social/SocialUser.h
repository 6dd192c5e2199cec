#pragma once

#include "foundation/NotificationCenter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

class BaseUserVO;
class Image;
class KIVUser;
class ServerSession;
class Label;
class ImageView;
class View;

// One person for display, known as a game user, as a network user, or both. It fills a name label
// and builds an avatar, asking the networks for the person's name and photo in the rules' network
// priority and falling back to the game's own data. Rows and tiles make one each and drop it with
// themselves; an answer for another operation is ignored, so many can wait at once. Main thread.
class SocialUser : public std::enable_shared_from_this<SocialUser> {
public:
    static constexpr int kBorderTag = 1001;
    static constexpr int kPhotoTag = 1002;
    // The avatar's side on the iPad and on a phone.
    static constexpr double kPadPictureSize = 64;
    static constexpr double kPhonePictureSize = 90;

    // Type string -> id, in the order the pairs were read (a later pair of a type replaces it).
    using SocialIds = std::vector<std::pair<std::string, std::string>>;

    // ---- Networks and keys.
    // The provider bit of a type string ("fbm" 1, "addressbook" 2, "openfeint" 4, "gamecenter" 8).
    static std::optional<int> getKivProvider(const std::string& type);
    static std::optional<std::string> getSocialNetworkType(int providerBit);
    // The game user's primary pair, then its secondary networks in order. A pair without an id or
    // of an unknown network is left out with a trace line.
    static SocialIds getSocialIdsFromBaseUserVO(const BaseUserVO* user);
    static std::string getUniqueSocialKeyFromSocialId(const std::string& id, const std::string& type);
    static std::optional<std::string> getUniqueSocialKeyFromKIVUser(const KIVUser* user);
    static std::vector<std::string> getUniqueSocialKeysFromBaseUserVO(const BaseUserVO* user);
    // "first last", or the one name set; none without either.
    static std::optional<std::string> getFullNameFromKIVUser(const KIVUser* user);

    // Registers the game user with the pool and picks up its pooled network user. The person reads
    // the networks logged in, their order and the neighbours of the given game's server session
    // (without one, the innermost open session's).
    static std::shared_ptr<SocialUser> initWithBaseUser(
        std::shared_ptr<BaseUserVO> baseUser, std::weak_ptr<ServerSession> server = {});
    static std::shared_ptr<SocialUser> initWithKIVuser(
        std::shared_ptr<KIVUser> user, std::weak_ptr<ServerSession> server = {});
    ~SocialUser();
    SocialUser(const SocialUser&) = delete;
    SocialUser& operator=(const SocialUser&) = delete;

    // Shows the person's name in the label, looking it up on the networks when only the game knows
    // the person.
    void getProfileName(const std::shared_ptr<Label>& label);
    // Builds the avatar into the container for the device in use (or the given one): frame, built-in
    // picture, network badges; the network photo replaces the picture when it arrives. On a phone a
    // container narrower than the phone's avatar takes the iPad's.
    void getProfilePicture(const std::shared_ptr<View>& container);
    void getProfilePicture(const std::shared_ptr<View>& container, bool pad);
    bool isNeighbor() const;
    // Orders by the network users' first names.
    int compare(const SocialUser& other) const;

    bool isPlaying = false;
    bool selected = false;
    std::shared_ptr<KIVUser> user;
    std::shared_ptr<BaseUserVO> baseUser;
    std::shared_ptr<Image> photoFromKIV;
    std::optional<std::string> operationKeyPhoto;
    std::optional<std::string> operationKeyName;
    std::shared_ptr<View> imageView;
    std::shared_ptr<Label> namelableText;
    std::vector<std::string> photoPriorityArray;
    std::vector<std::string> namePriorityArray;

private:
    // The picture this person's avatar was last built with: a late photo goes there and nowhere
    // else, so a tile reused for someone else never shows it.
    std::weak_ptr<ImageView> m_photo;
    std::weak_ptr<ServerSession> m_server;
    explicit SocialUser(std::weak_ptr<ServerSession> server);
    ServerSession& server() const;
    void observe();
    void getNextSocialUserForBaseUser();
    void gotKIVUser(const Notification& notification);
    void fetchNextSocialPhotoForBaseUser();
    void getSocialPhotoForProvider(int providerBit, const std::string& id);
    void loadPhoto(const Notification& notification);
    void setPhotoOnView(const std::shared_ptr<Image>& image);
};

} // namespace tessaly
