/*
 * Turns Game Center calls into notifications that carry the caller's operation key. A login runs
 * authenticate, loadFriends and loadPlayers in turn, and setLoggedInWithFriends then fills the
 * tables that later lookups read. Users and players are entered together under the player ID in
 * getKIVUserFromGKPlayer, so a user can be traced back to its player. A friend request leaves its
 * recipients and key in the pending members, and the composer's finish callback builds the answer
 * from them. Callbacks given to GameKit hold a weak reference to m_alive and do nothing once the
 * provider is gone.
 */
#include "social/network/KIVGameCenterProvider.h"

#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"

namespace tessaly {

namespace {

namespace Notes = KIVProviderNotification;

constexpr int kGameCenterBit = 8;
constexpr const char* kNoComposerMessage = "GameCenter cannot send friend requests on this device";

} // namespace

KIVGameCenterProvider::KIVGameCenterProvider()
    : m_gameKit(GameKit::create())
{
}

KIVGameCenterProvider::~KIVGameCenterProvider() = default;

std::shared_ptr<KIVProviderInfo> KIVGameCenterProvider::getInfo()
{
    if (!info) {
        info = std::make_shared<KIVProviderInfo>();
        info->provider = kGameCenterBit;
        info->providerName = "GameCenter";
        info->caps = kBaseCapabilities;
        // Asked on the first call only, since info is kept. With both features present the result
        // is 0x4805 | 0x80 | 0x8000 = 0xC885; with neither it stays 0x4805.
        if (m_gameKit->hasFriendRequestComposer())
            info->caps |= 0x80;
        if (m_gameKit->canLoadPhotos())
            info->caps |= 0x8000;
    }
    return info;
}

bool KIVGameCenterProvider::accountExistsOnDevice()
{
    // Tests the ID that setLoggedInWithFriends saved, so it can be true in a later launch before
    // any authentication has run.
    return UserDefaults::standardUserDefaults()->contains(kUserIDDefaultsKey);
}

std::shared_ptr<KIVUser> KIVGameCenterProvider::currentUser()
{
    auto me = m_gameKit->localPlayer();
    // Goes through the tables, so asking for the current user before a login has finished already
    // enters the player there.
    return me ? getKIVUserFromGKPlayer(*me) : nullptr;
}

std::shared_ptr<KIVUser> KIVGameCenterProvider::getKIVUserFromGKPlayer(const GameKitPlayer& player)
{
    // The first player stored under an ID is kept, and so is its user, so a changed alias shows
    // only after clearSession. In return, callers share one user object per ID and see the same
    // invited mark.
    m_players.emplace(player.playerID, player);
    if (auto it = m_users.find(player.playerID); it != m_users.end())
        return it->second;
    auto user = std::make_shared<KIVUser>();
    user->userID = player.playerID;
    user->associatedProvider = kGameCenterBit;
    user->firstName = player.alias;
    m_users[player.playerID] = user;
    return user;
}

std::optional<GameKitPlayer> KIVGameCenterProvider::getGKPlayerFromKIVUser(const KIVUser& user) const
{
    auto it = m_players.find(user.userID);
    if (it == m_players.end())
        return std::nullopt;
    return it->second;
}

// Drops the tables and the pending friend request but keeps m_unansweredLogin:
// setLoggedInWithFriends calls this in the middle of a login that still has to answer.
void KIVGameCenterProvider::clearSession()
{
    m_users.clear();
    m_players.clear();
    m_photos.clear();
    m_friendLists.clear();
    m_pendingUsers.reset();
    m_pendingAddresses.reset();
    m_pendingInviteOperationKey.reset();
}

// ---- Login.

void KIVGameCenterProvider::loginWithSettings(const Value&, const std::string& operationKey)
{
    // The key is stored here and also captured below, and the two are compared before answering. A
    // newer login replaces the stored key and an answer clears it, so an outdated run of the
    // callback stays silent.
    m_unansweredLogin = operationKey;
    std::weak_ptr<bool> alive = m_alive;
    m_gameKit->authenticate([this, alive, operationKey](const GameKit::Error& error) {
        if (!alive.expired())
            authenticated(error, operationKey);
    });
}

// Logs the message in any case, but answers only while this login is the open one.
void KIVGameCenterProvider::failLogin(const std::string& message, const std::string& operationKey)
{
    TRACE_LINE(kTraceErr, "{}", message);
    if (m_unansweredLogin != operationKey)
        return;
    // Cleared before the answer, so that a login started by a listener during the answer keeps its
    // own key.
    m_unansweredLogin.reset();
    answer(Notes::kLoginComplete,
        KIVResult::errorResultWithProvider(kGameCenterBit, operationKey, kErrFailed, Value(message)));
}

void KIVGameCenterProvider::authenticated(const GameKit::Error& error, const std::string& operationKey)
{
    if (error)
        return failLogin(kAuthenticationFailedMessage + *error, operationKey);
    std::weak_ptr<bool> alive = m_alive;
    m_gameKit->loadFriends([this, alive, operationKey](
                               const std::vector<std::string>& ids, const GameKit::Error& friendsError) {
        if (alive.expired())
            return;
        if (friendsError)
            return failLogin(kFriendsFailedMessage + *friendsError, operationKey);
        // Without friends there are no players to load; the login still completes, with an empty
        // friend list.
        if (ids.empty())
            return setLoggedInWithFriends({}, operationKey);
        m_gameKit->loadPlayers(ids,
            [this, alive, operationKey](const std::vector<GameKitPlayer>& players, const GameKit::Error& playersError) {
                if (alive.expired())
                    return;
                if (playersError)
                    return failLogin(kPlayersFailedMessage + *playersError, operationKey);
                setLoggedInWithFriends(players, operationKey);
            });
    });
}

void KIVGameCenterProvider::setLoggedInWithFriends(
    const std::vector<GameKitPlayer>& players, const std::string& operationKey)
{
    // Read again because the player may have changed or signed out while the friends were loading.
    auto me = m_gameKit->localPlayer();
    if (!me)
        return failLogin(std::string(kAuthenticationFailedMessage) + "no local player", operationKey);
    auto current = getKIVUserFromGKPlayer(*me);
    if (m_friendLists.count(current->userID)) {
        // The same player again: refill the tables from this authentication.
        clearSession();
        // clearSession removed the user made above, so it is made anew. Without the clearing, the
        // loop below would append the friends to the old list and each would be in it twice.
        current = getKIVUserFromGKPlayer(*me);
    }
    auto& list = m_friendLists[current->userID];
    for (const auto& player : players)
        list.push_back(getKIVUserFromGKPlayer(player)->userID);
    auto defaults = UserDefaults::standardUserDefaults();
    // From here on accountExistsOnDevice and isApproved answer true. A failed save is only logged
    // and does not fail the login.
    defaults->setString(current->userID, kUserIDDefaultsKey);
    if (Status saved = defaults->synchronize(); !saved)
        TRACE_LINE(kTraceErr, "user defaults not saved: {}", saved.error());
    // A repeated authentication ends here, with the tables refilled and no second answer.
    if (m_unansweredLogin != operationKey)
        return;
    m_unansweredLogin.reset();
    answer(Notes::kLoginComplete, KIVResult::resultWithProvider(kGameCenterBit, operationKey, std::vector<Value> {}));
}

// ---- Users and photos.

void KIVGameCenterProvider::getUserByID(const std::string& userId, const std::string& operationKey)
{
    // A known user is answered before this call returns, an unknown one later from the callback.
    if (auto it = m_users.find(userId); it != m_users.end())
        return answer(Notes::kGetUsersComplete,
            KIVResult::resultWithProvider(
                kGameCenterBit, operationKey, KIVUser::toValue(it->second), Value(KIVResult::kUserKey)));
    std::weak_ptr<bool> alive = m_alive;
    m_gameKit->loadPlayers({ userId },
        [this, alive, operationKey](const std::vector<GameKitPlayer>& players, const GameKit::Error& error) {
            if (alive.expired())
                return;
            // An empty list without an error means that no player has this ID, and counts as a
            // failure too.
            if (error || players.empty())
                return answer(Notes::kGetUsersComplete,
                    KIVResult::errorResultWithProvider(
                        kGameCenterBit, operationKey, kErrFailed, Value(kGetUserFailedMessage)));
            answer(Notes::kGetUsersComplete,
                KIVResult::resultWithProvider(kGameCenterBit, operationKey,
                    KIVUser::toValue(getKIVUserFromGKPlayer(players.front())), Value(KIVResult::kUserKey)));
        });
}

void KIVGameCenterProvider::getUsersWithFilter(int, const std::shared_ptr<KIVUser>&, const std::string& key)
{
    std::vector<Value> users;
    // GameKit supplies the IDs and their order, the table the users. A friend whose player has not
    // been loaded is skipped, so before a login has finished the list can be empty and still be a
    // success.
    for (const auto& id : m_gameKit->friends())
        if (auto it = m_users.find(id); it != m_users.end())
            users.push_back(KIVUser::toValue(it->second));
    answer(Notes::kGetUsersComplete,
        KIVResult::resultWithProvider(
            kGameCenterBit, key, Value::array(std::move(users)), Value(KIVResult::kUsersKey)));
}

void KIVGameCenterProvider::getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& operationKey)
{
    const std::string id = user ? user->userID : std::string();
    // Captures the key and the ID by value because the photo callback runs it after this call has
    // returned.
    auto photoAnswer = [operationKey, id](const std::vector<std::uint8_t>& png) {
        return KIVResult::resultWithProvider(kGameCenterBit, operationKey,
            { Value(id), Value(KIVResult::kUserIDKey), Value::bytes(png), Value(KIVResult::kImageDataKey) });
    };
    if (auto it = m_photos.find(id); it != m_photos.end())
        return answer(Notes::kGetUserPhotoComplete, photoAnswer(it->second));
    // Captures this without the m_alive token, so it may run only directly in this call or after
    // the callback has checked the token.
    auto fail = [this, operationKey] {
        answer(Notes::kGetUserPhotoComplete,
            KIVResult::errorResultWithProvider(kGameCenterBit, operationKey, kErrFailed, Value(kPhotoFailedMessage)));
    };
    // A user this provider never made has no player to ask.
    if (!user || !getGKPlayerFromKIVUser(*user))
        return fail();
    std::weak_ptr<bool> alive = m_alive;
    m_gameKit->loadPhoto(
        id, [this, alive, id, photoAnswer, fail](const std::vector<std::uint8_t>& png, const GameKit::Error& error) {
            if (alive.expired())
                return;
            if (error)
                return fail();
            // Only loaded photos are kept; after a failure the next call asks again.
            m_photos[id] = png;
            answer(Notes::kGetUserPhotoComplete, photoAnswer(png));
        });
}

// ---- Friend requests.

void KIVGameCenterProvider::sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    // A key that is already stored stays. sendInviteToUser stores its own before it comes through
    // here.
    if (!m_pendingInviteOperationKey)
        m_pendingInviteOperationKey = operationKey;
    sendFriendRequest(users, {}, inviteInfo);
}

void KIVGameCenterProvider::sendInviteToUser(const std::shared_ptr<KIVUser>& user, int communicationType,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    m_pendingInviteOperationKey = operationKey;
    sendInviteToUsers({ user }, communicationType, inviteInfo, operationKey);
}

void KIVGameCenterProvider::sendInviteFreeformWithCommunicationType(
    int, const std::string& address, const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    m_pendingInviteOperationKey = operationKey;
    sendFriendRequest({}, { address }, inviteInfo);
}

void KIVGameCenterProvider::sendFriendRequest(const std::vector<std::shared_ptr<KIVUser>>& users,
    const std::vector<std::string>& addresses, const std::shared_ptr<KIVInviteInfo>& inviteInfo)
{
    // The kind of request follows from which list is filled: users give kSendInviteComplete,
    // addresses kSendFreeformInviteComplete.
    const bool freeform = users.empty();
    if (!m_gameKit->hasFriendRequestComposer()) {
        // Copied out before the reset, since the answer needs it. The recipients have not been
        // stored yet, so nothing of this request stays behind.
        std::string key = m_pendingInviteOperationKey.value_or("");
        m_pendingInviteOperationKey.reset();
        return answer(freeform ? Notes::kSendFreeformInviteComplete : Notes::kSendInviteComplete,
            KIVResult::errorResultWithProvider(kGameCenterBit, key, kErrFailed, Value(kNoComposerMessage)));
    }
    GameKit::FriendRequest request;
    if (freeform) {
        m_pendingAddresses = addresses;
        request.emailAddresses = addresses;
    } else {
        m_pendingUsers = users;
        // Null users and users without a stored player add no ID to the request.
        for (const auto& user : users)
            if (user)
                if (auto player = getGKPlayerFromKIVUser(*user))
                    request.playerIDs.push_back(player->playerID);
    }
    // Only the body reaches the composer; the picture fields of inviteInfo are not used.
    if (inviteInfo && inviteInfo->postInfo && !inviteInfo->postInfo->body.empty())
        request.message = inviteInfo->postInfo->body;
    if (!m_hostViewInstalled) {
        m_gameKit->installHostView();
        m_hostViewInstalled = true;
    }
    // The host view stays installed after the first request, so its touch handling is switched on
    // for each composer and off again when that one finishes. Left on, the view would go on taking
    // touches meant for the game.
    m_gameKit->setHostViewTakesTouches(true);
    std::weak_ptr<bool> alive = m_alive;
    m_gameKit->presentFriendRequest(request, [this, alive] {
        if (!alive.expired())
            friendRequestComposeViewControllerDidFinish();
    });
}

void KIVGameCenterProvider::friendRequestComposeViewControllerDidFinish()
{
    m_gameKit->dismissFriendRequest();
    m_gameKit->setHostViewTakesTouches(false);
    std::vector<Value> values;
    const char* name = Notes::kSendInviteComplete;
    const char* entry = KIVResult::kUserIDKey;
    if (m_pendingAddresses) {
        name = Notes::kSendFreeformInviteComplete;
        entry = KIVResult::kAddressKey;
        for (const auto& address : *m_pendingAddresses)
            values.push_back(Value(address));
    } else if (m_pendingUsers) {
        for (const auto& user : *m_pendingUsers)
            if (user) {
                // The user object is shared with m_users, so later lookups show the mark as well.
                user->invited = true;
                values.push_back(Value(user->userID));
            }
        // Two users answer with an array under kUserIDsKey, one user with the plain ID under
        // kUserIDKey. Addresses keep kAddressKey for any number. The size has to be read here,
        // before the values are moved out below.
        if (values.size() > 1)
            entry = KIVResult::kUserIDsKey;
    }
    Value value = values.size() == 1 ? values.front() : Value::array(std::move(values));
    std::string key = m_pendingInviteOperationKey.value_or("");
    // Cleared before the answer, so that a friend request started by a listener during the answer
    // keeps its own recipients and key.
    m_pendingUsers.reset();
    m_pendingAddresses.reset();
    m_pendingInviteOperationKey.reset();
    // The composer reports no outcome: every friend request answers 0.
    answer(name, KIVResult::resultWithProvider(kGameCenterBit, key, value, Value(entry)));
}

} // namespace tessaly
