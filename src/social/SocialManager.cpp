/*
 * Connects the game to the social networks and to the server's friend and inbox requests. Network
 * logins and friend lists arrive as notifications, which are turned into social users, contacts
 * and entries of the user pool. Server calls are sent under an action id, and the reply or failure
 * comes back with that id, which selects the handling. A count of answers still in flight links
 * the two halves: sending raises it, a reply or failure lowers it, and reaching zero reloads the
 * inbox unless the social popup is visible.
 */
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"
#include "social/SocialSession.h"

#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/GameRulesVO.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/GetAllFriendsAction.h"
#include "social/GiftManager.h"
#include "social/ISocialManagerHost.h"
#include "social/SocialActions.h"
#include "social/SocialPopups.h"
#include "social/SocialStartup.h"
#include "social/SocialUser.h"
#include "social/UserPool.h"
#include "social/network/KIV.h"
#include "social/network/KIVEdition.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"

namespace tessaly {

namespace {

// The networks with a login step. The address book is left out because init() asks it for contacts
// directly.
constexpr int kApprovalMask = KIV::kFacebook | KIV::kOpenFeint | KIV::kGameCenter;
constexpr int kFriendsFilter = 1;

void postSocial(const char* name, Value userInfo = {})
{
    NotificationCenter::defaultCenter().post(name, nullptr, std::move(userInfo));
}

// Gives an empty list when the provider has no result or the result has no user array, and skips
// items that do not read as users.
std::vector<std::shared_ptr<KIVUser>> usersOf(const KIVResult& result, int provider)
{
    std::vector<std::shared_ptr<KIVUser>> users;
    auto entry = result.resultForProvider(provider);
    if (!entry)
        return users;
    const Value& list = entry->objectForKey(Value(KIVResult::kUsersKey));
    if (!list.isArray())
        return users;
    for (const Value& item : list.items())
        if (auto user = KIVUser::from(item))
            users.push_back(user);
    return users;
}

// Both ends belong to the range. A kind given to the two-argument accept and ignore calls is used
// as the action id, so it must lie in this range for its reply to be handled as an inbox answer.
bool isInboxKind(int actionId)
{
    return actionId >= SocialManager::kFirstInboxKind && actionId <= SocialManager::kLastInboxKind;
}

} // namespace

std::shared_ptr<ISocialManagerHost> ISocialManagerHost::installed()
{
    return SocialSession::currentManagerHost();
}

std::shared_ptr<SocialManager> SocialManager::sharedInstance()
{
    return SocialSession::currentSocialManager();
}

std::shared_ptr<SocialManager> SocialManager::existingInstance()
{
    return SocialSession::existingSocialManager();
}

SocialManager::SocialManager(std::weak_ptr<ServerSession> server, std::weak_ptr<SocialSession> social)
    : m_server(std::move(server))
    , m_social(std::move(social))
{
}

ServerSession& SocialManager::server() const
{
    return ServerSession::of(m_server);
}

// Null once the session or its view manager is gone; the manager owns neither.
std::shared_ptr<ViewManager> SocialManager::views() const
{
    auto social = m_social.lock();
    return social ? social->parts().views.lock() : nullptr;
}

std::shared_ptr<ISocialManagerHost> SocialManager::managerHost() const
{
    auto social = m_social.lock();
    return social ? social->parts().managerHost : nullptr;
}

std::shared_ptr<ISocialGameHost> SocialManager::gameHost() const
{
    auto social = m_social.lock();
    return social ? social->parts().gameHost : nullptr;
}

std::shared_ptr<FriendModel> SocialManager::friendModel() const
{
    return FriendModel::of(server());
}

// Null while there is no game model. Callers then use default rules or treat every network as not
// allowed.
std::shared_ptr<GameRulesVO> SocialManager::rules() const
{
    auto game = server().model<GameModel>();
    return game ? game->gameRules : nullptr;
}

SocialManager::~SocialManager()
{
    // The observers were registered under this object's address, so they have to be removed before
    // that address can be reused.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_requestTimer)
        m_requestTimer->invalidate();
    if (m_messageCountUpdateTimer)
        m_messageCountUpdateTimer->invalidate();
    if (m_homeBuildTimer)
        m_homeBuildTimer->invalidate();
}

// Must run after a shared pointer owns the manager, because in the constructor weak_from_this()
// would be empty and the handlers would do nothing. The observers are registered before any
// network is contacted, so an immediate answer is still heard.
void SocialManager::init()
{
    auto& centre = NotificationCenter::defaultCenter();
    std::weak_ptr<SocialManager> weak = weak_from_this();
    centre.addObserver(KIV::kGetFriendsComplete, nullptr, this, [weak](const Notification& n) {
        if (auto self = weak.lock())
            self->loadUserData(n);
    });
    centre.addObserver(KIV::kLoginComplete, nullptr, this, [weak](const Notification& n) {
        if (auto self = weak.lock())
            self->loginComplete(n);
    });
    centre.addObserver(
        IMainViewController::kUserDataUpdatedInEnteringForeground, nullptr, this, [weak](const Notification&) {
            if (auto self = weak.lock())
                self->returnedToForeground();
        });

    KIV& kiv = KIV::sharedInstance();
    const int approved = kiv.areProvidersApproved(kApprovalMask);
    // loadUserData ignores friend lists while this flag is set, so it is cleared before any are
    // requested.
    getKivUserCall = false;
    auto rules = this->rules();
    const int allowed = rules ? KIVEdition::allowedProviders(*rules) : 0;
    if (allowed & KIV::kAddressBook)
        kiv.getFriendsFromProviders(KIV::kAddressBook, kFriendsFilter, "");
    const std::pair<int, std::optional<std::string> (SocialManager::*)()> networks[] = {
        { KIV::kFacebook, &SocialManager::logInToFacebook },
        { KIV::kOpenFeint, &SocialManager::logInToOpenfeint },
        { KIV::kGameCenter, &SocialManager::logInToGamecenter },
    };
    for (const auto& [bit, login] : networks) {
        // A network must be approved on the device side and allowed by the game rules. If Facebook
        // and Game Center are approved but only Facebook is allowed, only Facebook goes on.
        if (!(approved & bit) || !(allowed & bit))
            continue;
        // With a login already in place, the friends are requested and the login bit is recorded
        // here. Otherwise loginComplete does the same two things once the login succeeds.
        if (kiv.isLoggedInToProviders(bit)) {
            kiv.getFriendsFromProviders(bit, kFriendsFilter, "");
            if (auto game = server().model<GameModel>())
                game->loginMask |= bit;
        } else {
            (this->*login)();
        }
    }
    isFacebookConnected = false;
    visiting_target = 50001;
    visiting_neighbor.clear();
    isGetPhotoAllowed = false;
    m_isRequestProccessed = false;
    // Set directly, not through setNumPendingRequests, which would start an inbox reload at zero.
    m_numPendingRequests = 0;
    numSelectedGCInvitingUsers = 0;
}

// ---- Start-up loads

void SocialManager::initializeAllFriends(StartupDone done)
{
    // Kept until the start-up load ends; the success and the failure path both report through it,
    // so start-up goes on in either case.
    m_friendsDone = std::move(done);
    runAction(kStartupFriendsId, GetAllFriendsAction::kClassName, Value());
}

void SocialManager::getAllGifts(StartupDone done)
{
    if (auto social = m_social.lock())
        social->giftManager()->getAllGifts(std::move(done));
}

// Repeats a failed start-up load. The debt is cleared before the request goes out, so returning
// again does not send a second one. The reload id differs from the start-up id, so its reply
// refreshes the views and does not report start-up as done.
void SocialManager::returnedToForeground()
{
    if (!m_friendsReloadOwed)
        return;
    m_friendsReloadOwed = false;
    TRACE_LINE(kTraceInfo, "the neighbours are asked again after a failed start-up load");
    runAction(kNeighbourReloadId, GetAllFriendsAction::kClassName, Value());
}

// Every call made here names this manager as a weak listener, so a pending request does not keep
// it alive. The action id is what the completion and failure handlers later branch on.
void SocialManager::runAction(int actionId, const char* actionName, Value parameters)
{
    server().actions()->executeActionId(actionId, actionName, weak_from_this(), std::move(parameters));
}

// ---- Logins

Value SocialManager::facebookLoginSettings() const
{
    auto rules = this->rules();
    GameRulesVO defaults;
    // Without game rules the settings come from a default rules object, which must stay in scope
    // as long as this reference is used.
    const GameRulesVO& r = rules ? *rules : defaults;
    Value entitlements = Value::array();
    if (r.requestPublishStreamAccessInFacebook)
        entitlements.append(Value("publish_stream"));
    if (r.requestOfflineAccessInFacebook)
        entitlements.append(Value("offline_access"));
    auto host = managerHost();
    return Value::dictionary({ { "appID", Value(host ? host->facebookAppId() : std::string()) },
        { "entitlements", entitlements }, { "photoAlbumName", r.FBAlbumName ? Value(*r.FBAlbumName) : Value() },
        { "useRequestsForInvite", Value::integer(r.useRequestsForFacebookInvites ? 1 : 0) },
        { "useWallPostsForInvite", Value::integer(r.useWallPostsForFacebookInvites ? 1 : 0) } });
}

Value SocialManager::openFeintLoginSettings() const
{
    auto rules = this->rules();
    auto text = [](const std::optional<std::string>& s) { return s ? Value(*s) : Value(); };
    return Value::dictionary({ { "openFeintDashboardOrientation", Value::integer(3) },
        { "openFeintEnablePushNotifications", true }, { "openFeintDisableUserGeneratedContent", false },
        { "openFeintAlwaysAskForApprovalInDebug", true }, { "openFeintDevelopmentMode", Value::integer(0) },
        { "openFeintProductKey", rules ? text(rules->openfeintProductKey) : Value() },
        { "openFeintSecret", rules ? text(rules->openfeintSecret) : Value() }, { "openFeintDisplayName", "Tessaly" },
        { "openFeintShortDisplayName", "Tessaly" } });
}

std::optional<std::string> SocialManager::logInToFacebook()
{
    TRACE_LINE(kTraceInfo, "logging in to Facebook");
    return KIV::sharedInstance().loginToProviders(KIV::kFacebook, { { KIV::kFacebook, facebookLoginSettings() } });
}

std::optional<std::string> SocialManager::logInToOpenfeint()
{
    // The settings carry the client secret: only the fact of the login is traced.
    TRACE_LINE(kTraceInfo, "logging in to OpenFeint");
    return KIV::sharedInstance().loginToProviders(KIV::kOpenFeint, { { KIV::kOpenFeint, openFeintLoginSettings() } });
}

std::optional<std::string> SocialManager::logInToGamecenter()
{
    TRACE_LINE(kTraceInfo, "logging in to Game Center");
    return KIV::sharedInstance().loginToProviders(KIV::kGameCenter, {});
}

// One notification can carry results for several networks, and each is judged by itself: one
// failed login does not stop the friend lists of the others from being requested.
void SocialManager::loginComplete(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    if (!result)
        return;
    for (const auto& [key, object] : result->entries()) {
        getKivUserCall = false;
        auto entry = KIVResult::from(object);
        // If the entry does not read as a result, the provider is taken from its key, so the
        // warning can still say which login failed.
        const int provider = entry ? entry->associatedProvider : int(key.asInt());
        // A failed login is no login: no bit and no friends asked.
        if (!entry || entry->isErrorResult()) {
            TRACE_LINE(kTraceWarn, "login to provider {} failed: {}", provider,
                entry ? entry->description() : std::string("no answer"));
            continue;
        }
        operationKey = KIV::sharedInstance().getFriendsFromProviders(provider, kFriendsFilter, "");
        if (auto game = server().model<GameModel>())
            game->loginMask |= provider;
    }
}

// ---- Friends results

void SocialManager::storeSocialUser(const std::string& key, std::shared_ptr<SocialUser> user)
{
    // The game model's copy (key -> network user) is what the live invite tile draws from.
    if (auto game = server().model<GameModel>(); game && user && user->user) {
        if (!game->socialUserWithKIVData.isKeyed())
            game->socialUserWithKIVData = Value::dictionary();
        game->socialUserWithKIVData.set(key, KIVUser::toValue(user->user));
    }
    // The list does not exist until the first user is stored. getSocialUsersWithKIV uses this to
    // tell "not loaded yet" from "loaded but empty".
    if (!m_socialUsers)
        m_socialUsers.emplace();
    // A known key has its user replaced in place, so repeated friend lists neither add duplicates
    // nor change the order.
    for (auto& [existing, stored] : *m_socialUsers)
        if (existing == key) {
            stored = std::move(user);
            return;
        }
    m_socialUsers->emplace_back(key, std::move(user));
}

// Takes in a friend list: network users become social users, while address book entries are kept
// apart as contacts. Both kinds join the user pool, which is then used to ask the server who
// already plays.
void SocialManager::loadUserData(const Notification& notification)
{
    if (getKivUserCall)
        return;
    auto result = KIVResult::from(notification.userInfo);
    if (!result)
        return;
    // A social user's own name lookup is answered to that social user.
    if (result->operationKey && UserPool::sharedInstance()->isNameLookupKey(*result->operationKey))
        return;
    if (result->hasResultForProvider(KIV::kFacebook))
        postSocial(kFacebookLogin);

    auto pool = UserPool::sharedInstance();
    std::size_t total = 0;
    for (int provider : { KIV::kFacebook, KIV::kGameCenter, KIV::kOpenFeint }) {
        const auto users = usersOf(*result, provider);
        total += users.size();
        for (const auto& u : users) {
            getAndUpdateUserInviteData(*u);
            auto social = SocialUser::initWithKIVuser(u, m_server);
            // Someone who is already a neighbour counts as invited, and the mark is stored as
            // well, so that getUninvitedSocialUsersWithKIV leaves that person out.
            if (!u->invited && social && social->isNeighbor()) {
                u->invited = true;
                setUserInviteData(*u);
            }
            pool->addKIVUser(u);
            // A user without a unique key cannot be stored by key, but has already joined the pool
            // above.
            if (auto key = SocialUser::getUniqueSocialKeyFromKIVUser(u.get()))
                storeSocialUser(*key, std::move(social));
        }
    }
    const auto contacts = usersOf(*result, KIV::kAddressBook);
    total += contacts.size();
    auto game = server().model<GameModel>();
    for (const auto& u : contacts) {
        // The field may not yet be a dictionary, so it is made one before the first key is set.
        if (game && !game->contactsUserData.isKeyed())
            game->contactsUserData = Value::dictionary();
        getAndUpdateUserInviteData(*u);
        pool->addKIVUser(u);
        auto key = SocialUser::getUniqueSocialKeyFromKIVUser(u.get());
        if (!key)
            continue;
        if (game)
            game->contactsUserData.set(*key, KIVUser::toValue(u));
        // Same rule as for social users: a contact already known under this key is overwritten,
        // and only a new one is appended.
        bool replaced = false;
        for (auto& [existing, stored] : m_contacts)
            if (existing == *key) {
                stored = u;
                replaced = true;
            }
        if (!replaced)
            m_contacts.emplace_back(*key, u);
    }
    // The total covers the three networks and the contacts of this one result. One Facebook friend
    // and one contact make 2 and send the request; a single user does not.
    if (total >= 2)
        sendBulkGetAppFriendsRequest();
    postSocial(kSocialUserDataUpdated);
}

// Groups the pool's unchecked users by network, so one call asks about all of them. Two users of
// one network and one of another give two keys, holding arrays of two ids and one id. Users
// without a network type or key are left out.
void SocialManager::sendBulkGetAppFriendsRequest()
{
    auto pool = UserPool::sharedInstance();
    const auto users = pool->getKIVUsersToCheckForAppFriend();
    if (users.empty())
        return;
    Value idArrays = Value::dictionary();
    for (const auto& user : users) {
        auto type = SocialUser::getSocialNetworkType(user->associatedProvider);
        auto key = SocialUser::getUniqueSocialKeyFromKIVUser(user.get());
        if (!type || !key)
            continue;
        if (!idArrays.find(*type))
            idArrays.set(*type, Value::array());
        // The array is taken out, extended and set again, so the addition reaches the dictionary
        // whether or not the value taken out shares its storage.
        Value ids = idArrays[*type];
        ids.append(Value(user->userID));
        idArrays.set(*type, ids);
        // Holds the place of the experience value until the reply to kAppFriendsId writes the real
        // one; a user the reply does not mention keeps this mark.
        pool->setAppFriendXPForSocialKey(*key, kAppFriendAsked);
    }
    server().actions()->execute<GetAppFriendsAction>(kAppFriendsId, weak_from_this(), { .idArrays = idArrays });
}

void SocialManager::parseGetAllFriends(const Value& reply)
{
    SocialStartup::parseGetAllFriends(reply);
}

// ---- Requests and answers

void SocialManager::sendRequestGetAction()
{
    runAction(
        kRequestsGetId, RequestsGetAction::kClassName, Value::dictionary({ { "type", names::kRequestsOfEveryType } }));
}

// Used outside the inbox rows. Its fixed action id leads to a reply that carries fresh neighbour
// and pending lists, whereas the version with a kind goes through the inbox handling.
void SocialManager::acceptFriendRequest(const std::string& requestId)
{
    runAction(kFriendRequestAcceptedId, SocialRequestAccept::kClassName,
        Value::dictionary({ { SocialRequestAccept::kRequestIdKey, requestId } }));
    setNumPendingRequests(m_numPendingRequests + 1);
}

void SocialManager::acceptFriendRequest(const std::string& requestId, int kind)
{
    // Remembers which request is being answered; a second answer sent before the first reply
    // replaces this value.
    currentProcessedRequestId = intValue(requestId);
    runAction(kind, SocialRequestAccept::kClassName,
        Value::dictionary({ { SocialRequestAccept::kRequestIdKey, requestId } }));
    setNumPendingRequests(m_numPendingRequests + 1);
}

void SocialManager::ignoreFriendRequest(const std::string& requestId)
{
    runAction(kFriendRequestIgnoredId, SocialRequestIgnore::kClassName,
        Value::dictionary({ { SocialRequestIgnore::kRequestIdKey, requestId } }));
    setNumPendingRequests(m_numPendingRequests + 1);
}

void SocialManager::ignoreFriendRequest(const std::string& requestId, int kind)
{
    currentProcessedRequestId = intValue(requestId);
    runAction(kind, SocialRequestIgnore::kClassName,
        Value::dictionary({ { SocialRequestIgnore::kRequestIdKey, requestId } }));
    setNumPendingRequests(m_numPendingRequests + 1);
}

void SocialManager::sendFriendRequest(const Value& ids, int kind, const Value& snTypeIds)
{
    // Only the Facebook kind is sent as "facebook"; every other kind goes out as "community".
    Value parameters = Value::dictionary({ { SocialRequestSend::kIdsKey, ids },
        { SocialRequestSend::kTypeKey, kind == kFacebookRequestKind ? "facebook" : "community" } });
    if (!snTypeIds.isNullish())
        parameters.set(SocialRequestSend::kTypeIdsKey, snTypeIds);
    runAction(kFriendRequestSentId, SocialRequestSend::kClassName, std::move(parameters));
}

// Two answers in flight make the count 2. The first reply brings it to 1 and nothing is loaded;
// the second brings it to 0 and the inbox is fetched once. While the social popup is visible the
// fetch is left out.
void SocialManager::setNumPendingRequests(int count)
{
    m_numPendingRequests = count;
    if (count == 0 && !(views() && views()->socialPopUpVisible()))
        sendRequestGetAction();
    if (count > 0 && !m_isRequestProccessed)
        m_isRequestProccessed = true;
}

// Called when a reply to an accept or ignore arrives. It takes that answer off the count and
// restarts the delay, so a burst of replies leads to one neighbour reload, kRefreshDelay after the
// last of them.
void SocialManager::startOrResetTimer()
{
    if (m_messageCountUpdateTimer) {
        m_messageCountUpdateTimer->invalidate();
        m_messageCountUpdateTimer.reset();
    }
    setNumPendingRequests(m_numPendingRequests - 1);
    std::weak_ptr<SocialManager> weak = weak_from_this();
    m_messageCountUpdateTimer = RunLoop::main().scheduleTimer(kRefreshDelay, false, [weak](Timer&) {
        if (auto self = weak.lock())
            self->updateMessageCounter();
    });
}

// Asks for the neighbours again and lets go of the timer that led here, so the next
// startOrResetTimer finds none to cancel.
void SocialManager::updateMessageCounter()
{
    runAction(kNeighbourReloadId, GetAllFriendsAction::kClassName, Value());
    if (m_messageCountUpdateTimer) {
        m_messageCountUpdateTimer->invalidate();
        m_messageCountUpdateTimer.reset();
    }
}

// ---- Dispatcher

void SocialManager::applyReply(int actionId, const Value& object)
{
    auto friends = friendModel();
    // A reply to an ignored request leaves the neighbour list as it was; only the community and
    // pending lists are taken from it.
    if (actionId != kFriendRequestIgnoredId)
        friends->setNeighborList(SocialStartup::neighboursOf(object));
    friends->setCommunityList(SocialStartup::communityOf(object));
    friends->setInPendingUserList(SocialStartup::pendingOf(object, SocialStartup::kInKey));
    friends->setOutPendingUserList(SocialStartup::pendingOf(object, SocialStartup::kOutKey));
}

// Routes a finished server call by its action id. Where lists change, the model is updated before
// the notification is posted, so that observers who read the model on hearing it see the new data.
void SocialManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    switch (actionId) {
    case kRequestsGetId:
        if (auto host = managerHost())
            host->updateMessageCountInBottomHud();
        return;
    // Fills the model just as the start-up load does, but then tells open views to refresh; at
    // start-up the waiting callback is reported instead.
    case kNeighbourReloadId:
        SocialStartup::fillFriendModel(*friendModel(), object);
        postSocial(kUpdateSocialData);
        return;
    case kStartupFriendsId:
        SocialStartup::fillFriendModel(*friendModel(), object);
        StartupDone::reportOnce(m_friendsDone);
        return;
    case kFriendRequestSentId:
        SocialPopups::showSuccessPlayIDPopUp();
        applyReply(actionId, object);
        postSocial(kUpdateSocialData);
        return;
    case kFriendRequestAcceptedId:
        SocialPopups::showSuccessPlayIDPopUp();
        applyReply(actionId, object);
        postSocial(kUpdateSocialData);
        startOrResetTimer();
        return;
    case kFriendRequestIgnoredId:
        applyReply(actionId, object);
        postSocial(kUpdateSocialData);
        startOrResetTimer();
        return;
    case kAppFriendsId: {
        auto pool = UserPool::sharedInstance();
        const Value& payload = object["payload"];
        // The payload maps a network type to an array of records. The network id and the type
        // together rebuild the key under which the user was marked as asked, and the experience
        // value then replaces that mark.
        if (payload.isKeyed())
            for (const auto& [type, records] : payload.entries()) {
                if (!records.isArray())
                    continue;
                for (const Value& record : records.items())
                    pool->setAppFriendXPForSocialKey(
                        SocialUser::getUniqueSocialKeyFromSocialId(stringValueOf(record["sn_id"]), type),
                        intValueOf(record["xp"]));
            }
        postSocial(kUpdateSocialData);
        return;
    }
    case kPlayIdInviteId: playIdInviteAnswered(object, true); return;
    case kBulkInviteId: bulkInviteAnswered(true); return;
    case kMapUserId:
        TRACE_LINE(kTraceInfo, "Facebook account mapped: {}", boolValueOf(object["payload"]["success"]));
        return;
    case kMapFriendsId: facebookFriendsMapped(object); return;
    case kMuseumLoadId: museumLoaded(object); return;
    case kNeighbourGardenBuiltId: neighbourGardenShown(); return;
    default: break;
    }
    // Inbox answers are a range of ids and not single cases, so they are tested after the switch
    // has returned for the fixed ones.
    if (isInboxKind(actionId)) {
        TRACE_LINE(kTraceInfo, "inbox answer {} done", actionId);
        inboxAnswered(actionId, object);
    }
}

// The return value says whether this manager has dealt with the failure. True claims it; false
// leaves the general failure handling to run as well.
bool SocialManager::executionFailedWithActionId(int actionId, const Value& object)
{
    if (actionId == kRequestsGetId) {
        // Not claimed: the data manager shows the failure popup, as it does for the messages
        // tab's reload, so a stale badge never goes unexplained.
        TRACE_LINE(kTraceWarn, "the inbox reload failed; the badge keeps its last count");
        return false;
    }
    if (actionId == kPlayIdInviteId) {
        playIdInviteAnswered(object, false);
        return false;
    }
    if (actionId == kBulkInviteId)
        bulkInviteAnswered(false);
    if (actionId == kMapUserId || actionId == kMapFriendsId)
        TRACE_LINE(kTraceWarn, "the Facebook mapping call {} failed", actionId);
    if (actionId == kFriendRequestAcceptedId || actionId == kFriendRequestIgnoredId || isInboxKind(actionId)) {
        // A failed answer is no longer in flight, so the increase made when it was sent is taken
        // back. If it was the last one, this can start an inbox reload.
        setNumPendingRequests(m_numPendingRequests - 1);
        return true;
    }
    if (actionId == kMuseumLoadId) {
        museumLoadFailed();
        return false; // the gateway's handling of the error record still runs
    }
    if (actionId == kStartupFriendsId) {
        // The game runs without its neighbours; they are asked again on the next return.
        TRACE_LINE(kTraceWarn, "the start-up neighbour load failed; the game starts without neighbours");
        // returnedToForeground checks this flag, so the neighbours are requested again when the
        // player comes back to the game.
        m_friendsReloadOwed = true;
        StartupDone::reportOnce(m_friendsDone);
    }
    return true;
}

// ---- Social users

std::optional<std::vector<std::shared_ptr<SocialUser>>> SocialManager::getSocialUsersWithKIV(int filter) const
{
    if (!m_socialUsers)
        return std::nullopt;
    std::vector<std::shared_ptr<SocialUser>> users;
    for (const auto& [key, user] : *m_socialUsers) {
        if (!user || !user->user) {
            TRACE_LINE(kTraceErr, "KIVUser is not available for {}", key);
            continue;
        }
        // The filter is a set of provider bits, and one shared bit is enough to include a user.
        // The value for all providers is compared separately, so it does not depend on its bits.
        if (filter == KIV::kAllProviders || (user->user->associatedProvider & filter))
            users.push_back(user);
    }
    return users;
}

// Treats "not loaded yet" as an empty list. The network user can be read without a test, because
// getSocialUsersWithKIV has already left out entries that lack one.
std::vector<std::shared_ptr<SocialUser>> SocialManager::getUninvitedSocialUsersWithKIV(int filter) const
{
    std::vector<std::shared_ptr<SocialUser>> users;
    if (auto all = getSocialUsersWithKIV(filter))
        for (const auto& user : *all)
            if (!user->user->invited)
                users.push_back(user);
    return users;
}

// Forgets the users of one network both here and in the game model's copy, which must not keep
// keys this list has lost. The provider is compared for equality, so it has to be a single network
// and not a combined mask. Entries without a network user are kept.
void SocialManager::removeOldSocialUsers(int provider)
{
    if (!m_socialUsers)
        return;
    std::vector<std::pair<std::string, std::shared_ptr<SocialUser>>> kept;
    auto game = server().model<GameModel>();
    for (auto& entry : *m_socialUsers)
        if (!entry.second || !entry.second->user || entry.second->user->associatedProvider != provider)
            kept.push_back(std::move(entry));
        else if (game && game->socialUserWithKIVData.isKeyed())
            game->socialUserWithKIVData.remove(entry.first);
    *m_socialUsers = std::move(kept);
}

// Opens the messages tab if there are messages, or if the popup has never been shown on this
// device. A player with no messages who has seen it before gets nothing.
void SocialManager::launchFirstTimeSocial()
{
    auto game = server().model<GameModel>();
    if (!game || game->firstNewspaperLoad)
        return;
    // Set before the message check, so a call that decides against the popup also uses up the one
    // chance for this game model.
    game->firstNewspaperLoad = true;
    auto defaults = UserDefaults::standardUserDefaults();
    const bool shownOnce = defaults->boolForKey(kMessagesShownOnce);
    if (friendModel()->getMessagesCount() == 0 && shownOnce)
        return;
    // Opened by name, not through showSocialPopup: the answers already sent stay counted.
    auto views = this->views();
    if (!views)
        return;
    views->showPopup(names::kSocialPopUp, nullptr, Value());
    // setNumPendingRequests reads this flag to hold back inbox reloads, and opening the popup by
    // name leaves it to be set here.
    views->setSocialPopUpVisible(true);
    if (auto popup = std::dynamic_pointer_cast<SocialPopUp>(views->getPopup(names::kSocialPopUp)))
        popup->setHighlight(kMessagesTab);
    // Saved at once, so the next start knows that an empty inbox no longer needs the popup.
    if (!shownOnce) {
        defaults->setBool(true, kMessagesShownOnce);
        defaults->synchronize();
    }
}

} // namespace tessaly
