/*
 * Joins the two sides of a person, the game's user record and the network's KIVUser, and shows
 * that person's name and picture. Names and photos work alike: what is already held is shown
 * first, then a priority list is used up from the front, one network is asked, and its operation
 * key is kept. The notification that carries this key brings the result or leads on to the next
 * network. Results go into the shared UserPool, where other objects for the same person find them.
 * The init functions register the observers, without which no answer arrives.
 */
#include "social/SocialUser.h"

#include "foundation/DeviceInfo.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/SecondaryNetworkMappingVO.h"
#include "social/FriendModel.h"
#include "social/UserPool.h"
#include "social/network/KIV.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <fmt/format.h>

#include <array>

namespace tessaly {

namespace {

// Pairs the type string an identity carries with the provider bit KIV uses; the table is searched
// in both directions.
struct NetworkType {
    const char* type;
    int bit;
};

constexpr std::array<NetworkType, 4> kNetworkTypes { { { "fbm", KIV::kFacebook }, { "addressbook", KIV::kAddressBook },
    { "openfeint", KIV::kOpenFeint }, { "gamecenter", KIV::kGameCenter } } };
// The social manager's name of the address book; a game user may carry it as an identity.
constexpr const char* kPhoneBookType = "iphone";

// Id 42 on fbm gives "Id=42,Type=fbm". The pool files people and photos under this key, so each
// place that builds one has to go through this format.
constexpr const char* kSocialKeyFormat = "Id={},Type={}";
constexpr const char* kBorder = "icon_border.png";
constexpr const char* kBorderSelected = "icon_border_selected.png";
constexpr const char* kBorderPhone = "icon_border_iphone.png";
constexpr const char* kBorderSelectedPhone = "icon_border_selected_iphone.png";
// A profile_pic_id of 3 gives avatar64x64_3.png; 0 means no built-in avatar and takes
// kDefaultUser.
constexpr const char* kAvatarFormat = "avatar64x64_{}.png";
constexpr const char* kDefaultUser = "default_user.png";
constexpr const char* kFacebookBadge = "img_facebook.png";
constexpr const char* kOpenFeintBadge = "img_openfeint.png";
constexpr const char* kGameCenterBadge = "img_gamecenter.png";

// The phone book type passes here although it has no row in the table. It is kept as an identity,
// but getKivProvider finds no bit for it, so the name and photo lookups pass over it.
bool isKnownNetwork(const std::string& type)
{
    if (type == kPhoneBookType)
        return true;
    for (const auto& network : kNetworkTypes)
        if (type == network.type)
            return true;
    return false;
}

// Keeps one id per network type. A null type or id, an empty id or an unknown type is logged and
// dropped.
void addSocialId(
    SocialUser::SocialIds& ids, const std::optional<std::string>& type, const std::optional<std::string>& id)
{
    if (!type || !id || id->empty() || !isKnownNetwork(*type)) {
        TRACE_LINE(kTraceErr, "network identity ({}, {}) left out", type.value_or("(null)"), id.value_or("(null)"));
        return;
    }
    for (auto& entry : ids)
        if (entry.first == *type) {
            // A later id replaces the earlier one but keeps its place: fbm 1 followed by fbm 2
            // leaves a single fbm entry with id 2.
            entry.second = *id;
            return;
        }
    ids.emplace_back(*type, *id);
}

// The pointer reaches into the list passed in, so it is good only while that list lives unchanged.
const std::string* socialIdFor(const SocialUser::SocialIds& ids, const std::string& type)
{
    for (const auto& entry : ids)
        if (entry.first == type)
            return &entry.second;
    return nullptr;
}

// Without a game model the mask is 0, so the callers' bit tests fail and no network is asked.
int socialLoginMask(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game ? game->loginMask : 0;
}

// Falls back to the order in a default GameRulesVO when the model or its rules are missing. The
// result is a copy, which matters because each person erases entries from it.
std::vector<std::string> socialPriority(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game && game->gameRules ? game->gameRules->socialPriority : GameRulesVO().socialPriority;
}

bool isLoggedIn(int bit)
{
    // Masked with the asked bit, so other providers in the answer do not count as a login.
    return (KIV::sharedInstance().isLoggedInToProviders(bit) & bit) != 0;
}

} // namespace

std::optional<int> SocialUser::getKivProvider(const std::string& type)
{
    for (const auto& network : kNetworkTypes)
        if (type == network.type)
            return network.bit;
    TRACE_LINE(kTraceErr, "no provider for network type {}", type);
    return std::nullopt;
}

// Compares the whole value and does not test bits, so a value that combines two providers matches
// no row and gives nullopt.
std::optional<std::string> SocialUser::getSocialNetworkType(int providerBit)
{
    for (const auto& network : kNetworkTypes)
        if (providerBit == network.bit)
            return std::string(network.type);
    TRACE_LINE(kTraceErr, "no network type for provider {}", providerBit);
    return std::nullopt;
}

SocialUser::SocialIds SocialUser::getSocialIdsFromBaseUserVO(const BaseUserVO* user)
{
    SocialIds ids;
    if (!user)
        return ids;
    // The primary identity goes in first and the secondary ones after it, so a secondary id of the
    // same type takes the primary's place.
    addSocialId(ids, user->sn_type, user->sn_id);
    if (user->secondary_networks.isArray() || user->secondary_networks.isVector())
        for (const Value& item : user->secondary_networks.items()) {
            if (auto mapping = recordFrom<SecondaryNetworkMappingVO>(item))
                addSocialId(ids, mapping->sn_type, mapping->sn_id);
            else
                TRACE_LINE(kTraceErr, "secondary network entry that is no mapping left out");
        }
    return ids;
}

std::string SocialUser::getUniqueSocialKeyFromSocialId(const std::string& id, const std::string& type)
{
    return fmt::format(kSocialKeyFormat, id, type);
}

std::optional<std::string> SocialUser::getUniqueSocialKeyFromKIVUser(const KIVUser* user)
{
    if (!user)
        return std::nullopt;
    // A user whose provider has no type string gets no key, because an id alone could belong to
    // people on different networks.
    auto type = getSocialNetworkType(user->associatedProvider);
    if (!type)
        return std::nullopt;
    return getUniqueSocialKeyFromSocialId(user->userID, *type);
}

std::vector<std::string> SocialUser::getUniqueSocialKeysFromBaseUserVO(const BaseUserVO* user)
{
    std::vector<std::string> keys;
    for (const auto& [type, id] : getSocialIdsFromBaseUserVO(user))
        keys.push_back(getUniqueSocialKeyFromSocialId(id, type));
    return keys;
}

// First name Ann and last name Lee give "Ann Lee"; one part alone is returned without a stray
// space. With neither the result is nullopt, not an empty string, so callers can choose what to
// show.
std::optional<std::string> SocialUser::getFullNameFromKIVUser(const KIVUser* user)
{
    if (!user)
        return std::nullopt;
    if (!user->firstName.empty() && !user->lastName.empty())
        return fmt::format("{} {}", user->firstName, user->lastName);
    if (!user->firstName.empty())
        return user->firstName;
    if (!user->lastName.empty())
        return user->lastName;
    return std::nullopt;
}

// Members are initialised in the order the class declares them, not the order written here. The
// photo list has to come before the name list, which copies it, and before m_server, which moves
// the handle away.
SocialUser::SocialUser(std::weak_ptr<ServerSession> server)
    : photoPriorityArray(socialPriority(ServerSession::of(server)))
    , namePriorityArray(photoPriorityArray)
    , m_server(std::move(server))
{
}

ServerSession& SocialUser::server() const
{
    return ServerSession::of(m_server);
}

SocialUser::~SocialUser()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Has to run once a shared_ptr owns the object: inside the constructor weak_from_this is still
// empty and the callbacks could never lock it. Capturing the weak handle also keeps the observers
// from holding the person alive.
void SocialUser::observe()
{
    std::weak_ptr<SocialUser> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(
        KIV::kGetFriendsComplete, nullptr, std::weak_ptr<const void>(weak), [weak](const Notification& n) {
            if (auto self = weak.lock())
                self->gotKIVUser(n);
        });
    center.addObserver(
        KIV::kGetUserPhotoComplete, nullptr, std::weak_ptr<const void>(weak), [weak](const Notification& n) {
            if (auto self = weak.lock())
                self->loadPhoto(n);
        });
}

std::shared_ptr<SocialUser> SocialUser::initWithBaseUser(
    std::shared_ptr<BaseUserVO> baseUser, std::weak_ptr<ServerSession> server)
{
    std::shared_ptr<SocialUser> social(new SocialUser(std::move(server)));
    social->observe();
    social->baseUser = std::move(baseUser);
    auto pool = UserPool::sharedInstance();
    // The network side comes from the pool and may be null; the name and picture code then works
    // from the game record.
    social->user = pool->getKIVUserForBaseUser(social->baseUser.get());
    pool->addBaseUserVO(social->baseUser);
    return social;
}

// Only reads the pool, where initWithBaseUser also adds its record to it.
std::shared_ptr<SocialUser> SocialUser::initWithKIVuser(
    std::shared_ptr<KIVUser> user, std::weak_ptr<ServerSession> server)
{
    std::shared_ptr<SocialUser> social(new SocialUser(std::move(server)));
    social->observe();
    social->user = std::move(user);
    social->baseUser = UserPool::sharedInstance()->getBaseUserForKIVUser(social->user.get());
    return social;
}

// ---- Names

void SocialUser::getProfileName(const std::shared_ptr<Label>& label)
{
    // Stored before the null check, so asking with a null label also drops the earlier one and a
    // late answer has nothing to write to.
    namelableText = label;
    if (!label)
        return;
    if (user) {
        label->setText(getFullNameFromKIVUser(user.get()).value_or(""));
        return;
    }
    if (!baseUser) {
        TRACE_LINE(kTraceErr, "a name asked of a person with neither side");
        return;
    }
    // Another object for the same user ID may already have its network side, which saves a
    // request.
    auto pooled = UserPool::sharedInstance()->getSocialUserForUid(baseUser->userId.value_or(""));
    if (pooled && pooled->user) {
        label->setText(getFullNameFromKIVUser(pooled->user.get()).value_or(""));
        return;
    }
    // Shown at once, and replaced in gotKIVUser if a network supplies a name.
    label->setText(baseUser->garden_name ? *baseUser->garden_name : baseUser->playId.value_or(""));
    // A key means a request has already gone out, so a repeated ask does not use up another
    // network from the list.
    if (!operationKeyName)
        getNextSocialUserForBaseUser();
}

// Entries are erased as they are tried, so a later call goes on where the last one stopped. With
// the order fbm, gamecenter and a person who has just a gamecenter id, fbm is dropped and
// gamecenter is asked if it is logged in.
void SocialUser::getNextSocialUserForBaseUser()
{
    const SocialIds ids = getSocialIdsFromBaseUserVO(baseUser.get());
    while (!namePriorityArray.empty() && baseUser) {
        // A copy, because the erase on the next line would leave a reference to the front entry
        // invalid.
        const std::string type = namePriorityArray.front();
        namePriorityArray.erase(namePriorityArray.begin());
        const std::string* id = socialIdFor(ids, type);
        auto provider = id ? getKivProvider(type) : std::nullopt;
        if (!provider || !isLoggedIn(*provider))
            continue;
        // Logged in but not in the game's mask: the lookup ends without a request.
        if (socialLoginMask(server()) & *provider) {
            if (auto key = KIV::sharedInstance().getFriendFromProvider(*provider, *id)) {
                operationKeyName = key;
                UserPool::sharedInstance()->addNameLookupKey(*key);
            }
        }
        // Reached whether or not a key came back: one call deals with at most one logged-in
        // network, and the next is tried when a failed answer arrives.
        return;
    }
}

void SocialUser::gotKIVUser(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    // Completions for other people arrive here too, and the key picks out this person's own.
    // Testing for a missing key first keeps someone who asked for nothing from matching.
    if (!result || !operationKeyName || result->operationKey != operationKeyName)
        return;
    std::shared_ptr<KIVUser> found;
    // The result holds an answer per provider; the first one without an error and with a readable
    // first user is taken.
    for (const auto& [bit, object] : result->entries()) {
        auto answer = KIVResult::from(object);
        if (!answer || answer->errorCode != 0)
            continue;
        const Value& users = answer->objectForKey(Value(KIVResult::kUsersKey));
        if ((users.isArray() || users.isVector()) && users.size() > 0)
            if ((found = KIVUser::from(users.at(0))))
                break;
    }
    if (!found) {
        // When the priority list is used up this does nothing, and the label keeps the name from
        // the game record.
        getNextSocialUserForBaseUser();
        return;
    }
    UserPool::sharedInstance()->addKIVUser(found);
    auto name = getFullNameFromKIVUser(found.get());
    // A user without a first or last name leaves the label as it was.
    if (namelableText && name)
        namelableText->setText(*name);
    // From now on getProfileName answers from this side directly, and getProfilePicture searches
    // the pool by social key, not by user ID.
    user = found;
}

// ---- Pictures

void SocialUser::getProfilePicture(const std::shared_ptr<View>& container)
{
    // The phone's larger picture only where its frame holds it: rows laid out in the iPad's points
    // (the social popup's lists) take the iPad's, which leaves the name beside it clear.
    const bool pad = DeviceInfo::current()->isPad() || (container && container->bounds().width() < kPhonePictureSize);
    getProfilePicture(container, pad);
}

void SocialUser::getProfilePicture(const std::shared_ptr<View>& container, bool pad)
{
    if (!container || (!user && !baseUser)) {
        TRACE_LINE(kTraceErr, "an avatar asked without a container or of a person with neither side");
        return;
    }
    imageView = container;
    // Walks a copy, since removing a child changes the list it is read from.
    for (const auto& child : std::vector<std::shared_ptr<View>>(container->subviews()))
        child->removeFromSuperview();

    const double size = pad ? kPadPictureSize : kPhonePictureSize;
    // Applied on both sides, so the photo is 6 points smaller than the avatar on the pad and 12 on
    // the phone, leaving room for the border.
    const double inset = pad ? 3 : 6;
    auto avatar = std::make_shared<View>(Rect(0, 0, size, size));
    avatar->setBackgroundColor(Color::rgba(217 / 255.0, 190 / 255.0, 154 / 255.0, 1));
    auto border = std::make_shared<ImageView>(Rect(0, 0, size, size));
    border->setTag(kBorderTag);
    border->setImage(Image::namedUncached(pad ? kBorder : kBorderPhone));
    border->setHighlightedImage(Image::namedUncached(pad ? kBorderSelected : kBorderSelectedPhone));
    border->setContentMode(ContentMode::Center);
    auto photo = std::make_shared<ImageView>(Rect(inset, inset, size - 2 * inset, size - 2 * inset));
    photo->setTag(kPhotoTag);
    photo->setBackgroundColor(Color::clear());
    const bool builtIn = baseUser && baseUser->profile_pic_id != 0;
    photo->setImage(Image::namedUncached(
        builtIn ? fmt::format(kAvatarFormat, baseUser->profile_pic_id) : std::string(kDefaultUser)));
    // The photo is added before the border so that the border lies over it; the badges come later
    // and lie on top.
    avatar->addSubview(photo);
    avatar->addSubview(border);
    container->addSubview(avatar);
    // Held weakly, so waiting for a network photo does not keep a discarded avatar alive.
    m_photo = photo;

    SocialIds ids;
    // A game record may bring several identities and so several badges; a network side alone has
    // just its own provider.
    if (baseUser)
        ids = getSocialIdsFromBaseUserVO(baseUser.get());
    else if (auto type = getSocialNetworkType(user->associatedProvider))
        ids.emplace_back(*type, user->userID);
    auto game = server().model<GameModel>();
    // Points into the model that game keeps alive for the rest of this method. Without rules every
    // badge counts as not allowed.
    const GameRulesVO* rules = game ? game->gameRules.get() : nullptr;
    const struct {
        const char* type;
        bool allowed;
        const char* picture;
    } badges[] = {
        { "fbm", rules && rules->isFacebookIconAllowed, kFacebookBadge },
        { "openfeint", rules && rules->isOpenFeintIconAllowed, kOpenFeintBadge },
        { "gamecenter", rules && rules->isGameCenterIconAllowed, kGameCenterBadge },
    };
    const double badge = pad ? 15 : 20;
    const double x = pad ? 50 : 70;
    const double baseY = pad ? 45 : 65;
    int placed = 0;
    for (const auto& b : badges) {
        if (!b.allowed || !socialIdFor(ids, b.type))
            continue;
        // Badges stack upwards, and placed counts just those shown, so a skipped one leaves no
        // gap. On the pad the tops are at 45, 25 and 5, on the phone at 65, 40 and 15.
        auto icon = std::make_shared<ImageView>(Rect(x, baseY - placed * (badge + 5), badge, badge));
        icon->setBackgroundColor(Color::clear());
        icon->setImage(Image::namedUncached(b.picture));
        icon->setAccessibilityIdentifier(b.picture);
        avatar->addSubview(icon);
        ++placed;
    }

    auto pool = UserPool::sharedInstance();
    std::shared_ptr<SocialUser> pooled;
    if (user) {
        if (auto key = getUniqueSocialKeyFromKIVUser(user.get()))
            pooled = pool->getSocialUserForSocialKey(*key);
    } else {
        pooled = pool->getSocialUserForUid(baseUser->userId.value_or(""));
    }
    // A photo the pool already has is set at once and no network is asked.
    if (pooled && pooled->photoFromKIV)
        setPhotoOnView(pooled->photoFromKIV);
    else
        fetchNextSocialPhotoForBaseUser();
}

void SocialUser::fetchNextSocialPhotoForBaseUser()
{
    if (photoPriorityArray.empty())
        return;
    // The game record comes first even when the network side is known, since it may list several
    // networks to try.
    if (baseUser) {
        const SocialIds ids = getSocialIdsFromBaseUserVO(baseUser.get());
        while (!photoPriorityArray.empty()) {
            const std::string type = photoPriorityArray.front();
            photoPriorityArray.erase(photoPriorityArray.begin());
            const std::string* id = socialIdFor(ids, type);
            auto provider = id ? getKivProvider(type) : std::nullopt;
            if (provider && isLoggedIn(*provider)) {
                // One network per call. If its answer has no image, loadPhoto calls this method
                // again for the next entry.
                getSocialPhotoForProvider(*provider, *id);
                return;
            }
        }
        return;
    }
    // This path does not use up the priority list. That is why loadPhoto does not come back here
    // without a game record: it would ask the same provider over and over.
    if (user)
        getSocialPhotoForProvider(user->associatedProvider, user->userID);
}

// Both gates return before the key changes, so a refused provider sends no request. Game Center
// needs the pool's photo flag as well as its bit in the login mask.
void SocialUser::getSocialPhotoForProvider(int providerBit, const std::string& id)
{
    if (providerBit == KIV::kGameCenter && !UserPool::sharedInstance()->isGetPhotoAllowed)
        return;
    if (!(socialLoginMask(server()) & providerBit))
        return;
    auto asked = std::make_shared<KIVUser>();
    asked->associatedProvider = providerBit;
    asked->userID = id;
    if (auto key = asked->getUserPhoto())
        operationKeyPhoto = key;
}

void SocialUser::loadPhoto(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    if (!result || !operationKeyPhoto || result->operationKey != operationKeyPhoto)
        return;
    const Value* data = nullptr;
    int bit = 0;
    for (const auto& [key, object] : result->entries()) {
        auto answer = KIVResult::from(object);
        if (!answer || answer->errorCode != 0)
            continue;
        const Value& bytes = answer->objectForKey(Value(KIVResult::kImageDataKey));
        if (bytes.isBytes()) {
            data = &bytes;
            // The provider that answered is needed below to find the matching identity; the
            // answer's own field serves when the entry's key is not a number.
            bit = key.isNumber() ? int(key.asInt()) : answer->associatedProvider;
            break;
        }
    }
    if (!data) {
        if (baseUser)
            fetchNextSocialPhotoForBaseUser();
        return;
    }
    auto decoded = Image::fromData(data->asBytes());
    // Unreadable bytes leave this null, so nothing is cached and the picture set by
    // getProfilePicture stays.
    std::shared_ptr<Image> image = decoded ? *decoded : nullptr;
    if (!decoded)
        TRACE_LINE(kTraceErr, "network photo not readable: {}", decoded.error());
    std::optional<std::string> cacheKey;
    // With a network side the key is that user's own. Otherwise it is built from the game record's
    // identity on the network that answered: a gamecenter answer for id 7 is filed under
    // "Id=7,Type=gamecenter".
    if (user) {
        cacheKey = getUniqueSocialKeyFromKIVUser(user.get());
    } else if (auto type = getSocialNetworkType(bit)) {
        const SocialIds ids = getSocialIdsFromBaseUserVO(baseUser.get());
        if (const std::string* id = socialIdFor(ids, *type))
            cacheKey = getUniqueSocialKeyFromSocialId(*id, *type);
    }
    if (cacheKey && image)
        UserPool::sharedInstance()->addPhotoForSocialKey(*cacheKey, image);
    if (image)
        setPhotoOnView(image);
}

void SocialUser::setPhotoOnView(const std::shared_ptr<Image>& image)
{
    if (!imageView)
        return;
    // Only into this person's own avatar while it is still in the container: a reused tile now
    // shows someone else.
    auto photo = m_photo.lock();
    // The photo's parent is the avatar, and the avatar's parent must still be the container. A
    // later getProfilePicture call on that container removes the old avatar, which breaks this
    // link.
    View* avatar = photo ? photo->superview() : nullptr;
    if (photo && avatar && avatar->superview() == imageView.get())
        photo->setImage(image);
    // Let go even when the photo was not set, so the container is not held longer than needed.
    // Another photo can be shown only after a new getProfilePicture call.
    imageView.reset();
}

bool SocialUser::isNeighbor() const
{
    auto friends = FriendModel::of(server());
    if (!friends)
        return false;
    // With a game record the user ID alone decides; the network identity is tried only when there
    // is no record.
    if (baseUser)
        return friends->getNeighborByUserId(baseUser->userId.value_or("")) != nullptr;
    if (user) {
        auto type = getSocialNetworkType(user->associatedProvider);
        return type && friends->getNeighborBySocialId(user->userID, *type) != nullptr;
    }
    return false;
}

// Orders by first name alone, comparing characters by code, so "Zoe" comes before "ann". A person
// without a network side counts as an empty name and sorts ahead of any named one; two people
// called Ann compare as 0 whatever their last names.
int SocialUser::compare(const SocialUser& other) const
{
    const std::string mine = user ? user->firstName : std::string();
    const std::string theirs = other.user ? other.user->firstName : std::string();
    return mine.compare(theirs) < 0 ? -1 : (mine == theirs ? 0 : 1);
}

} // namespace tessaly
