/*
 * Runs the OpenFeint client and turns its callbacks into notifications that carry the caller's
 * operation key. Login and dashboard operations wait in m_pendingOperations as pairs of key and
 * name, while requests for friends, users, pictures and invitations wait in m_operationKeyMap, one
 * first-in, first-out queue per operation ID. After the client reports a login, the friends and
 * the primary invite definition are fetched, and the login is answered when both are there. Users,
 * pictures and friend lists are then served from memory until clearSession. A logout made in the
 * dashboard is torn down only after the dashboard has closed.
 */
#include "social/network/KIVOpenFeintProvider.h"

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

constexpr int kOpenFeintBit = 4;
// Names under which takePending finds the oldest waiting key in m_pendingOperations.
constexpr const char* kLoginOperation = "login";
constexpr const char* kMainUIOperation = "setMainUIVisible";
constexpr const char* kByNameOperation = "getUserByName";
// IDs of the queues in m_operationKeyMap. The first two are used as they are, the next two are
// combined with a user ID by perUser.
constexpr const char* kGetUsersByFilter = "GetUsersByFilter";
constexpr const char* kInviteUsers = "InviteUsers";
constexpr const char* kGetUserByID = "GetUserByID";
constexpr const char* kGetUserPhoto = "GetUserPhoto";
constexpr const char* kPreferencePrefix = "OpenFeint";

// Gives each user a queue of its own: user "42" and GetUserPhoto make "42_GetUserPhoto", so a
// picture for another user cannot take this key.
std::string perUser(const std::string& userId, const char* operation)
{
    return userId + "_" + operation;
}

// The key is empty when the client reports something that no operation asked for, such as a logout
// made in the dashboard.
std::shared_ptr<KIVResult> openFeintSuccess(
    const std::optional<std::string>& key, std::vector<Value> objectsAndKeys = {})
{
    return KIVResult::resultWithProvider(kOpenFeintBit, key, objectsAndKeys);
}

std::shared_ptr<KIVResult> openFeintError(const std::optional<std::string>& key, int code, const char* message)
{
    return KIVResult::errorResultWithProvider(kOpenFeintBit, key, code, Value(message));
}

} // namespace

// Receives the client's callbacks and passes them to the provider. Paired success and failure
// callbacks end in one handler, where a null pointer, false or an empty optional stands for the
// failure. It refers to the provider without owning it, so the provider has to outlive its use.
class KIVOpenFeintProvider::ClientDelegate final : public OpenFeintDelegate {
public:
    explicit ClientDelegate(KIVOpenFeintProvider& provider)
        : m_provider(provider)
    {
    }
    void userLoggedIn(const OpenFeintUser&) override { m_provider.userLoggedIn(); }
    void offlineUserLoggedIn(const std::string& userId) override
    {
        // Only logged: an offline login does not start the fetches that complete a login
        // operation.
        TRACE_LINE(kTraceInfo, "OpenFeint: offlineUserLoggedIn:{}", userId);
    }
    void userLoggedOut(const std::string& userId) override
    {
        TRACE_LINE(kTraceInfo, "OpenFeint: userLoggedOut:{}", userId);
        m_provider.userLoggedOut();
    }
    void dashboardDidAppear() override { m_provider.dashboardDidAppear(); }
    void dashboardDidDisappear() override { m_provider.dashboardDidDisappear(); }
    bool isNotificationAllowed(int category) override { return KIVOpenFeintProvider::isNotificationAllowed(category); }
    void userLoaded(const OpenFeintUser& user) override { m_provider.userLoaded(user); }
    void friendsLoaded(const std::string& userId, const std::vector<OpenFeintUser>& friends) override
    {
        m_provider.friendsLoaded(userId, &friends);
    }
    void friendsFailed(const std::string& userId) override { m_provider.friendsLoaded(userId, nullptr); }
    void pictureLoaded(const std::string& userId, const std::vector<std::uint8_t>& picture) override
    {
        m_provider.pictureLoaded(userId, &picture);
    }
    void pictureFailed(const std::string& userId) override { m_provider.pictureLoaded(userId, nullptr); }
    void invitationSent() override { m_provider.inviteProcessComplete(true); }
    void invitationFailed() override { m_provider.inviteProcessComplete(false); }
    void inviteDefinitionLoaded(const std::string& definition) override
    {
        m_provider.inviteDefinitionLoaded(definition);
    }
    void inviteDefinitionFailed() override { m_provider.inviteDefinitionLoaded(std::nullopt); }

private:
    KIVOpenFeintProvider& m_provider;
};

KIVOpenFeintProvider::KIVOpenFeintProvider()
    : m_client(OpenFeintClient::create())
    , m_delegate(std::make_shared<ClientDelegate>(*this))
{
}

KIVOpenFeintProvider::~KIVOpenFeintProvider()
{
    // The delayed teardown captures this and must not run after the provider is gone.
    if (m_teardown)
        m_teardown->invalidate();
}

std::shared_ptr<KIVProviderInfo> KIVOpenFeintProvider::getInfo()
{
    if (!info) {
        info = std::make_shared<KIVProviderInfo>();
        info->provider = kOpenFeintBit;
        info->providerName = "OpenFeint";
        info->caps = kCapabilities;
    }
    return info;
}

bool KIVOpenFeintProvider::accountExistsOnDevice()
{
    // Relies on the ID the client remembers, so it can be true while nobody is online.
    auto last = m_client->lastLoggedInUserId();
    return last && !last->empty();
}

std::shared_ptr<KIVUser> KIVOpenFeintProvider::currentUser()
{
    // Offline there is no current user, even if the client could still name one. Callers such as
    // getUsersWithFilter and numberOfUsers have to cope with null.
    if (!m_client->isOnline())
        return nullptr;
    auto player = m_client->currentUser();
    return player ? userFromClientUser(*player) : nullptr;
}

int KIVOpenFeintProvider::numberOfUsers()
{
    auto me = currentUser();
    // Counts the friends of the current player, and gives 0 while offline or before the list has
    // arrived.
    auto it = me ? m_friendListMap.find(me->userID) : m_friendListMap.end();
    return it == m_friendListMap.end() ? 0 : int(it->second.size());
}

std::shared_ptr<KIVUser> KIVOpenFeintProvider::userFromClientUser(const OpenFeintUser& clientUser)
{
    // The first client user stored under an ID is kept, and the user made from it is reused, so a
    // new name shows only after clearSession.
    m_clientUserMap.emplace(clientUser.userId, clientUser);
    if (auto it = m_userMap.find(clientUser.userId); it != m_userMap.end())
        return it->second;
    auto user = std::make_shared<KIVUser>();
    user->userID = clientUser.userId;
    user->associatedProvider = kOpenFeintBit;
    const std::string& name = clientUser.name;
    // The first name runs to the first space and the last name starts after the last one: "Ann
    // Marie Lee" becomes "Ann" and "Lee". A name without a space goes whole into firstName, and
    // lastName is left alone.
    auto first = name.find(' ');
    user->firstName = name.substr(0, first);
    if (first != std::string::npos)
        user->lastName = name.substr(name.rfind(' ') + 1);
    m_userMap[clientUser.userId] = user;
    return user;
}

void KIVOpenFeintProvider::addOperationKey(const std::string& key, const std::string& operationId)
{
    // An operation with an empty key is not queued, so its reply finds no key and is dropped.
    if (key.empty() || operationId.empty())
        return;
    m_operationKeyMap[operationId].push_back(key);
}

// Takes the oldest key, so replies are matched to requests in order: with A and B queued under one
// ID, the first reply answers A and the second B. An emptied queue is removed from the map.
std::optional<std::string> KIVOpenFeintProvider::getOperationKeyFromOperationId(const std::string& operationId)
{
    auto it = m_operationKeyMap.find(operationId);
    if (it == m_operationKeyMap.end() || it->second.empty())
        return std::nullopt;
    std::string key = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        m_operationKeyMap.erase(it);
    return key;
}

// Takes the oldest entry of that name and leaves the others waiting. Without a match the result is
// empty, which callers either pass on as an answer without a key or use to end a loop.
std::optional<std::string> KIVOpenFeintProvider::takePending(const std::string& name)
{
    for (auto it = m_pendingOperations.begin(); it != m_pendingOperations.end(); ++it)
        if (it->second == name) {
            std::string key = it->first;
            m_pendingOperations.erase(it);
            return key;
        }
    return std::nullopt;
}

// ---- Login and logout.

void KIVOpenFeintProvider::loginWithSettings(const Value& settings, const std::string& operationKey)
{
    // Queued before the online check, because sendLoggedInNotification takes the key from this
    // list.
    m_pendingOperations.emplace_back(operationKey, kLoginOperation);
    if (m_client->isOnline())
        return sendLoggedInNotification();
    // A teardown still waiting from a dashboard logout would otherwise shut down the client that
    // is being started here.
    if (m_teardown) {
        m_teardown->invalidate();
        m_teardown.reset();
    }

    // Passes on just these settings, and only those present, so that the client can tell an absent
    // one from one that was set.
    Value clientSettings = Value::dictionary();
    for (const char* name : { "openFeintDashboardOrientation", "openFeintShortDisplayName",
             "openFeintEnablePushNotifications", "openFeintDisableUserGeneratedContent",
             "openFeintAlwaysAskForApprovalInDebug", "openFeintDevelopmentMode" })
        if (const Value* value = settings.isKeyed() ? settings.find(name) : nullptr)
            clientSettings.set(name, *value);
    clientSettings.set("presentationWindow", Value("key window"));

    // A player who said no to the client is asked again: start from nothing.
    if (m_client->hasUserSetFeintAccess() && !m_client->hasUserApprovedFeint()) {
        m_client->shutdown();
        m_client->forgetLoadingQueue();
        // clearSession empties the pending list, which already holds the key of this very login.
        // Without the copy the login could not be answered under its key.
        auto keep = m_pendingOperations;
        clearSession();
        m_pendingOperations = std::move(keep);
        clearOFPreferences();
    }
    OpenFeintClient::Start start;
    start.productKey = settings["openFeintProductKey"].asString();
    start.secret = settings["openFeintSecret"].asString();
    start.displayName = settings["openFeintDisplayName"].asString();
    start.settings = std::move(clientSettings);
    // The outcome arrives through the delegate: userLoggedIn starts the two fetches that the
    // answer waits for.
    m_client->initialize(start, m_delegate);
}

void KIVOpenFeintProvider::userLoggedIn()
{
    // Marks the fetch as the login's own. friendsLoaded recognises the key, removes this entry and
    // sends no users answer for it.
    m_pendingOperations.emplace_back(kInitialFriendsKey, "");
    getUsersWithFilter(0, nullptr, kInitialFriendsKey);
    m_client->getPrimaryInviteDefinition();
}

void KIVOpenFeintProvider::inviteDefinitionLoaded(const std::optional<std::string>& definition)
{
    if (!definition) {
        TRACE_LINE(kTraceErr, "{}", kDefinitionFailedMessage);
        // Invitations need the definition, so without it the waiting logins fail, even if the
        // friends have loaded.
        return failPendingLogins(kDefinitionFailedMessage);
    }
    // A definition held from an earlier login already let the friends complete this one.
    const bool first = !m_primaryInviteDefinition;
    m_primaryInviteDefinition = definition;
    if (first)
        userLoginProcessComplete();
}

// Reached from both fetches, in whichever order they end. If the friends come first, the
// definition is still missing and nothing happens; the definition's arrival then sends the answer.
void KIVOpenFeintProvider::userLoginProcessComplete()
{
    auto me = currentUser();
    if (m_primaryInviteDefinition && me && m_friendListMap.count(me->userID))
        sendLoggedInNotification();
}

void KIVOpenFeintProvider::sendLoggedInNotification()
{
    // Answers one login, the oldest. If none is waiting, the notification goes out without a key.
    answer(Notes::kLoginComplete, openFeintSuccess(takePending(kLoginOperation)));
}

// Unlike a success, a failure answers each waiting login, one error per key.
void KIVOpenFeintProvider::failPendingLogins(const char* message)
{
    while (auto key = takePending(kLoginOperation))
        answer(Notes::kLoginComplete, openFeintError(key, kErrFailed, message));
}

void KIVOpenFeintProvider::logoutUsingOperationKey(const std::string& operationKey)
{
    // The teardown empties the pending lists, so operations still waiting get no answer. This
    // operation's key is never queued and is handed straight to the answer.
    teardownClient();
    answer(Notes::kLogoutComplete, openFeintSuccess(operationKey));
}

void KIVOpenFeintProvider::userLoggedOut()
{
    // The logout came from within the dashboard, so the teardown is left to dashboardDidDisappear.
    // The flag tells it that this close follows a logout.
    m_rightAfterOFDashboardLogout = true;
    answer(Notes::kLogoutComplete, openFeintSuccess(std::nullopt));
}

// Runs at once for a logout operation and after a delay for one made in the dashboard. The client
// is stopped before the tables it reports into are emptied.
void KIVOpenFeintProvider::teardownClient()
{
    // A teardown still waiting for the dashboard's close has nothing left to do.
    if (m_teardown)
        m_teardown->invalidate();
    m_client->shutdown();
    m_client->forgetLoadingQueue();
    clearSession();
    clearOFPreferences();
    // Otherwise each later close of the dashboard would schedule another teardown.
    m_rightAfterOFDashboardLogout = false;
}

// Leaves m_primaryInviteDefinition in place, so a definition fetched once also serves the next
// login.
void KIVOpenFeintProvider::clearSession()
{
    m_pendingOperations.clear();
    m_operationKeyMap.clear();
    m_userMap.clear();
    m_clientUserMap.clear();
    m_photoMap.clear();
    m_friendListMap.clear();
    m_pendingMultiInviteUsers.reset();
}

void KIVOpenFeintProvider::clearOFPreferences()
{
    auto defaults = UserDefaults::standardUserDefaults();
    const Value all = defaults->dictionaryRepresentation();
    std::vector<std::string> keys;
    // True for keys that start with the prefix. The test is case-sensitive, so a key starting with
    // "openFeint" stays. Matches are collected first and removed in a second loop.
    for (const auto& [key, value] : all.entries())
        if (key.rfind(kPreferencePrefix, 0) == 0)
            keys.push_back(key);
    for (const auto& key : keys)
        defaults->removeObjectForKey(key);
    if (Status saved = defaults->synchronize(); !saved)
        TRACE_LINE(kTraceErr, "user defaults not saved: {}", saved.error());
}

// ---- Dashboard.

void KIVOpenFeintProvider::setMainUIVisible(bool visible, const std::string& operationKey)
{
    // Answered when the dashboard has actually appeared or disappeared, not when the client is
    // asked.
    m_pendingOperations.emplace_back(operationKey, kMainUIOperation);
    visible ? m_client->launchDashboard() : m_client->dismissDashboard();
}

void KIVOpenFeintProvider::dashboardDidAppear()
{
    sendMainUIVisibilityChangedNotification();
}

void KIVOpenFeintProvider::dashboardDidDisappear()
{
    sendMainUIVisibilityChangedNotification();
    // The answer above goes out first; the teardown follows after kTeardownDelay, and
    // loginWithSettings or the destructor can still call it off.
    if (m_rightAfterOFDashboardLogout)
        m_teardown = RunLoop::main().performAfterDelay(kTeardownDelay, [this] { teardownClient(); });
}

void KIVOpenFeintProvider::sendMainUIVisibilityChangedNotification()
{
    // When the player opens or closes the dashboard unasked, no key is waiting and the
    // notification carries none.
    answer(Notes::kSetMainUIVisibilityComplete, openFeintSuccess(takePending(kMainUIOperation)));
}

// ---- Users, friends and pictures.

void KIVOpenFeintProvider::getUsersWithFilter(int, const std::shared_ptr<KIVUser>& baseUser, const std::string& key)
{
    // The filter is ignored. Without a base user the current player's friends are meant, and while
    // offline there is no base at all.
    auto base = baseUser ? baseUser : currentUser();
    if (!base) {
        // No caller knows the initial key, so its failure goes to the waiting logins instead.
        if (key == kInitialFriendsKey)
            return failPendingLogins(kFriendsFailedMessage);
        return answer(Notes::kGetUsersComplete, openFeintError(key, kErrFailed, kFriendsFailedMessage));
    }
    // A list that has been loaded is not fetched again until clearSession, even if it is empty.
    if (auto list = m_friendListMap.find(base->userID); list != m_friendListMap.end()) {
        std::vector<Value> users;
        for (const auto& id : list->second)
            if (auto it = m_userMap.find(id); it != m_userMap.end())
                users.push_back(KIVUser::toValue(it->second));
        return answer(Notes::kGetUsersComplete,
            openFeintSuccess(key, { Value::array(std::move(users)), Value(KIVResult::kUsersKey) }));
    }
    // Requests for different base users share this one queue, so a reply finds its key by request
    // order alone.
    addOperationKey(key, kGetUsersByFilter);
    m_client->getFriends(base->userID);
}

void KIVOpenFeintProvider::friendsLoaded(const std::string& baseUserId, const std::vector<OpenFeintUser>* friends)
{
    // After clearSession the queue is gone, and a late reply is dropped before it can fill the new
    // session's tables.
    auto key = getOperationKeyFromOperationId(kGetUsersByFilter);
    if (!key)
        return;
    const bool initial = *key == kInitialFriendsKey;
    if (!friends) {
        if (initial) {
            // Drops the entry that userLoggedIn made for this fetch before the logins are failed.
            takePending("");
            return failPendingLogins(kFriendsFailedMessage);
        }
        return answer(Notes::kGetUsersComplete, openFeintError(key, kErrFailed, kFriendsFailedMessage));
    }
    // Creates the entry even for a player without friends. userLoginProcessComplete tests only
    // that it exists, so such a player can finish the login.
    auto& list = m_friendListMap[baseUserId];
    std::vector<Value> users;
    for (const auto& each : *friends) {
        auto user = userFromClientUser(each);
        users.push_back(KIVUser::toValue(user));
        list.push_back(each.userId);
    }
    if (initial) {
        for (auto it = m_pendingOperations.begin(); it != m_pendingOperations.end(); ++it)
            if (it->first == kInitialFriendsKey) {
                m_pendingOperations.erase(it);
                break;
            }
        return userLoginProcessComplete();
    }
    answer(Notes::kGetUsersComplete,
        openFeintSuccess(key, { Value::array(std::move(users)), Value(KIVResult::kUsersKey) }));
}

void KIVOpenFeintProvider::getUserByID(const std::string& userId, const std::string& operationKey)
{
    if (auto it = m_userMap.find(userId); it != m_userMap.end())
        return answer(Notes::kGetUsersComplete,
            openFeintSuccess(operationKey, { KIVUser::toValue(it->second), Value(KIVResult::kUserKey) }));
    // Several requests for the same user wait in one queue, and each reply serves one of them.
    addOperationKey(operationKey, perUser(userId, kGetUserByID));
    m_client->getUser(userId);
}

void KIVOpenFeintProvider::userLoaded(const OpenFeintUser& clientUser)
{
    // Nobody is waiting under this ID, for instance after clearSession, so the user is not entered
    // in the tables.
    auto key = getOperationKeyFromOperationId(perUser(clientUser.userId, kGetUserByID));
    if (!key)
        return;
    answer(Notes::kGetUsersComplete,
        openFeintSuccess(key, { KIVUser::toValue(userFromClientUser(clientUser)), Value(KIVResult::kUserKey) }));
}

void KIVOpenFeintProvider::getUserByName(
    const std::string& name, const std::shared_ptr<KIVUser>&, const std::string& key)
{
    m_pendingOperations.emplace_back(key, kByNameOperation);
    m_client->searchUsers(name);
}

void KIVOpenFeintProvider::getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& operationKey)
{
    const std::string id = user ? user->userID : std::string();
    if (auto it = m_photoMap.find(id); it != m_photoMap.end())
        return answer(Notes::kGetUserPhotoComplete,
            openFeintSuccess(operationKey,
                { Value(id), Value(KIVResult::kUserIDKey), Value::bytes(it->second),
                    Value(KIVResult::kImageDataKey) }));
    const std::string operationId = perUser(id, kGetUserPhoto);
    addOperationKey(operationKey, operationId);
    // False means that no callback will answer this key, so the error is sent here.
    if (!m_client->getProfilePicture(id)) {
        // Refused at once: the key leaves the queue with its answer.
        auto& queue = m_operationKeyMap[operationId];
        // The key just added is at the back; taking the front would lose an earlier request for
        // the same picture.
        if (!queue.empty())
            queue.pop_back();
        if (queue.empty())
            m_operationKeyMap.erase(operationId);
        answer(Notes::kGetUserPhotoComplete, openFeintError(operationKey, kErrNotAvailable, kInvalidHandleMessage));
    }
}

void KIVOpenFeintProvider::pictureLoaded(const std::string& userId, const std::vector<std::uint8_t>* picture)
{
    auto key = getOperationKeyFromOperationId(perUser(userId, kGetUserPhoto));
    if (!key)
        return;
    if (!picture)
        return answer(Notes::kGetUserPhotoComplete, openFeintError(key, kErrFailed, kPhotoFailedMessage));
    // Kept so that later requests are answered from memory. A failure is not kept, and the next
    // request asks the client again.
    m_photoMap[userId] = *picture;
    answer(Notes::kGetUserPhotoComplete,
        openFeintSuccess(key,
            { Value(userId), Value(KIVResult::kUserIDKey), Value::bytes(*picture), Value(KIVResult::kImageDataKey) }));
}

// ---- Invitations.

void KIVOpenFeintProvider::sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    // The definition arrives during login, so an invitation before that fails at once, as does one
    // without users.
    if (!m_primaryInviteDefinition || users.empty())
        return answer(Notes::kSendInviteComplete, openFeintError(operationKey, kErrFailed, kInviteFailedMessage));
    std::vector<std::string> ids;
    for (const auto& user : users)
        if (user)
            ids.push_back(user->userID);
    // The client's invitation callbacks name no users, so the recipients are held here for
    // inviteProcessComplete.
    m_pendingMultiInviteUsers = users;
    addOperationKey(operationKey, kInviteUsers);
    std::optional<std::string> message;
    // An empty body counts as no message, and the client gets an empty optional.
    if (inviteInfo && inviteInfo->postInfo && !inviteInfo->postInfo->body.empty())
        message = inviteInfo->postInfo->body;
    m_client->sendInvite(*m_primaryInviteDefinition, message, ids);
}

void KIVOpenFeintProvider::sendInviteToUser(const std::shared_ptr<KIVUser>& user, int communicationType,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    sendInviteToUsers({ user }, communicationType, inviteInfo, operationKey);
}

void KIVOpenFeintProvider::inviteProcessComplete(bool sent)
{
    auto key = getOperationKeyFromOperationId(kInviteUsers);
    if (!key)
        return;
    auto users = std::move(m_pendingMultiInviteUsers);
    // Moving from an optional leaves it engaged with a moved-from list, so it has to be reset
    // explicitly.
    m_pendingMultiInviteUsers.reset();
    if (!sent || !users)
        return answer(Notes::kSendInviteComplete, openFeintError(key, kErrFailed, kInviteFailedMessage));
    // One recipient is answered with the plain ID under kUserIDKey, several with an array under
    // kUserIDsKey.
    if (users->size() == 1)
        return answer(Notes::kSendInviteComplete,
            openFeintSuccess(key, { Value(users->front()->userID), Value(KIVResult::kUserIDKey) }));
    std::vector<Value> ids;
    for (const auto& user : *users) {
        user->invited = true;
        ids.push_back(Value(user->userID));
    }
    answer(Notes::kSendInviteComplete,
        openFeintSuccess(key, { Value::array(std::move(ids)), Value(KIVResult::kUserIDsKey) }));
}

int KIVOpenFeintProvider::cancelOperationWithKey(const std::string&)
{
    // Nothing is stopped: the key stays queued, and the reply is still sent when the client
    // delivers it.
    return kErrNotAvailable;
}

} // namespace tessaly
