/*
 * Carries logins, friend lists, posts, invitations, likes and photos between the facade's
 * operation keys and a Facebook client. A graph request leaves a RequestRecord in requestArray;
 * the client's callback finds it by its handle, and stateEngine uses the record's state to answer
 * the key or send the next request. An invitation through the request dialog waits in
 * requestDialogData instead. The session lives in memory and is mirrored in FacebookCacheHelper,
 * from which the constructor restores it. Friends, posts, invitations, likes and uploads need
 * currentKIVUser, set by that restore or by the login's "me" answer.
 */
#include "social/network/KIVFacebookProvider.h"

#include "foundation/UrlEncoding.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIVBoard.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Image.h"

#include <algorithm>

namespace tessaly {

namespace {

namespace Notes = KIVProviderNotification;

constexpr int kFacebookBit = 1;
// These two apply when the login settings give no number of days.
constexpr std::int64_t kDefaultFriendsDays = 2;
constexpr std::int64_t kDefaultPhotoDays = 14;
// Passed to the cache with friends and photos that come straight from a server answer,
// independently of the login settings.
constexpr std::int64_t kFriendsAnswerDays = 2;
constexpr std::int64_t kPhotoDays = 14;

// Settings of a login and the provider's cached property names.
constexpr const char* kAppIDSetting = "appID";
constexpr const char* kEntitlementsSetting = "entitlements";
constexpr const char* kAlbumNameSetting = "photoAlbumName";
constexpr const char* kAlbumDescriptionSetting = "photoAlbumDescription";
constexpr const char* kFriendsDaysSetting = "friendsCacheRefreshTimeInDays";
constexpr const char* kPhotoDaysSetting = "photoCacheRefreshTimeInDays";
constexpr const char* kUseRequestsSetting = "useRequestsForInvite";
constexpr const char* kUseWallPostsSetting = "useWallPostsForInvite";

// Two of these types steer the code: LOGINREQUEST finds the open login, and GETUSER marks the one
// kind of answer accepted without a current user. Otherwise the record's state decides what
// happens.
constexpr const char* kLoginRequest = "LOGINREQUEST";
constexpr const char* kGetUserRequest = "GETUSER";
constexpr const char* kGetFriendsRequest = "GETFRIENDS";
constexpr const char* kPostToBoardRequest = "POSTTOBOARD";
constexpr const char* kInviteFriendRequest = "INVITEFRIEND";
constexpr const char* kPhotoRequest = "PHOTOREQUEST";
constexpr const char* kLikePhotoRequest = "LIKEPHOTOREQUEST";
constexpr const char* kLikeAlbumRequest = "LIKEPHOTOALBUM";
constexpr const char* kGetAlbumsRequest = "GETPHOTOALBUMS";
constexpr const char* kCreateAlbumRequest = "CREATEPHOTOALBUM";

constexpr const char* kPost = "POST";
constexpr const char* kRequestIdNeedle = "request=";
// The recipients follow as the percent-encoded to[n]=.
constexpr const char* kRecipientNeedleStart = "to%5B";
constexpr const char* kRecipientNeedleEnd = "%5D=";

// Not owning. The provider constructed last puts itself here, and its destructor takes it out
// again.
KIVFacebookProvider* g_sharedFacebookProvider = nullptr;

// The casts matter: std::tolower is undefined for a negative char, which is what a byte above 127
// is where char is signed.
bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A missing or non-text member reads as empty, so an answer without a name does not fail as a
// whole.
std::string textOf(const Value& value)
{
    return value.isString() ? value.asString() : std::string();
}

// The wall-post parameters of a post: every one sent, a missing value as an empty text.
Value wallPostParameters(const KIVPostInfo* post)
{
    Value parameters = Value::dictionary();
    parameters.set("message", Value(""));
    parameters.set("link", Value(post ? post->linkURL : std::string()));
    parameters.set("picture", Value(post ? post->imageURL : std::string()));
    parameters.set("name", Value(post ? post->linkTitle : std::string()));
    parameters.set("description", Value(post ? post->linkBody : std::string()));
    return parameters;
}

Value usersValue(const std::vector<std::shared_ptr<KIVUser>>& users)
{
    std::vector<Value> items;
    for (const auto& user : users)
        items.push_back(KIVUser::toValue(user));
    return Value::array(std::move(items));
}

} // namespace

// Receives the client's callbacks for the provider; lives exactly as long as the provider, so a
// client never calls a provider that is gone.
class KIVFacebookProvider::ClientDelegate final : public FacebookSessionDelegate,
                                                  public FacebookRequestDelegate,
                                                  public FacebookDialogDelegate {
public:
    explicit ClientDelegate(KIVFacebookProvider& provider)
        : m_provider(provider)
    {
    }
    void fbDidLogin() override { m_provider.fbDidLogin(); }
    // The flag is ignored: whatever kept the login from happening, it is answered as cancelled.
    void fbDidNotLogin(bool) override { m_provider.fbDidNotLogin(); }
    // Nothing waits for this: logoutUsingOperationKey clears the session and answers by itself.
    void fbDidLogout() override { }
    void requestDidLoad(std::uint64_t request, const Value& result) override
    {
        m_provider.requestDidLoad(request, result);
    }
    void requestDidFailWithError(std::uint64_t request, const std::string& description) override
    {
        m_provider.requestDidFailWithError(request, description);
    }
    void dialogCompleteWithUrl(const std::string& url) override { m_provider.dialogCompleteWithUrl(url); }
    void dialogDidNotCompleteWithUrl(const std::string& url) override { m_provider.dialogDidNotCompleteWithUrl(url); }
    void dialogDidFailWithError(const std::string& description) override
    {
        m_provider.dialogDidFailWithError(description);
    }

private:
    KIVFacebookProvider& m_provider;
};

KIVFacebookProvider::KIVFacebookProvider()
    : m_delegate(std::make_shared<ClientDelegate>(*this))
{
    friendCacheRefreshTimeInDays = kDefaultFriendsDays;
    photoCacheRefreshTimeInDays = kDefaultPhotoDays;
    useRequestsForInvite = false;
    useWallPostsForInvite = true;
    g_sharedFacebookProvider = this;
    // Restoring a cached login starts nothing: no client request, no view.
    loadCachedSessionInMemory();
}

KIVFacebookProvider::~KIVFacebookProvider()
{
    // An older provider that goes away after a newer one was made must not take the newer one's
    // registration with it.
    if (g_sharedFacebookProvider == this)
        g_sharedFacebookProvider = nullptr;
}

KIVFacebookProvider* KIVFacebookProvider::sharedInstance()
{
    return g_sharedFacebookProvider;
}

// The way in for a URL the application was opened with. False means the URL was not taken here,
// because no provider or client exists, the scheme is another one, or the client refused it.
bool KIVFacebookProvider::routeLoginReturnURL(const std::string& url)
{
    KIVFacebookProvider* provider = sharedInstance();
    if (!provider || !provider->facebook)
        return false;
    if (url.rfind(provider->facebook->loginReturnScheme() + "://", 0) != 0)
        return false;
    return provider->handleOpenURL(url);
}

bool KIVFacebookProvider::handleOpenURL(const std::string& url)
{
    return facebook && facebook->handleOpenURL(url);
}

std::shared_ptr<KIVProviderInfo> KIVFacebookProvider::getInfo()
{
    if (!info) {
        info = std::make_shared<KIVProviderInfo>();
        info->provider = kFacebookBit;
        info->providerName = "Facebook";
        info->caps = kCapabilities;
    }
    return info;
}

// ---- Session.

bool KIVFacebookProvider::isSessionValid() const
{
    // The client alone is not enough: between its authorisation and the "me" answer it may hold a
    // token while the user is still unknown, and such a session does not count yet.
    return facebook && facebook->isSessionValid() && currentKIVUser;
}

bool KIVFacebookProvider::isLoggedIn()
{
    bool valid = isSessionValid();
    // Asking also warms the cache: a valid session without friends starts a fetch without a key,
    // which fills friendsCache and posts no success.
    if (valid && friendsCache.empty())
        startFriendsFetch(std::nullopt);
    return valid;
}

// Puts the provider back to logged out. The records are dropped without an answer, and takeRequest
// then ignores their late replies, so a caller that still needs a record's key has to take it out
// first, as fbDidNotLogin does. The options end up unset rather than at their defaults.
void KIVFacebookProvider::clearSessionFromMemory()
{
    facebook.reset();
    currentKIVUser.reset();
    photoAlbumName.reset();
    photoAlbumDescription.reset();
    friendCacheRefreshTimeInDays.reset();
    photoCacheRefreshTimeInDays.reset();
    requestDialogData.reset();
    useRequestsForInvite.reset();
    useWallPostsForInvite.reset();
    friendsCache.clear();
    requestArray.clear();
}

// Deleting the token and the user is enough to stop a later restore, since
// loadCachedSessionInMemory wants both. The application ID and the other properties are not
// deleted here.
void KIVFacebookProvider::clearSessionFromCache()
{
    clearSessionFromMemory();
    FacebookCacheHelper& cache = FacebookCacheHelper::sharedInstance();
    cache.deleteFacebookToken();
    cache.deleteCurrentUser();
}

bool KIVFacebookProvider::loadCachedSessionInMemory()
{
    clearSessionFromMemory();
    FacebookCacheHelper& cache = FacebookCacheHelper::sharedInstance();
    auto appId = cache.getAppId();
    auto token = cache.getAccessToken();
    auto expiry = cache.getAccessTokenExpiration();
    auto user = cache.getCurrentUser();
    // All four are needed. If one is missing, the provider stays cleared and logged out.
    if (appId && token && expiry && user) {
        facebook = FacebookClient::create(*appId, m_delegate);
        // An expired token is restored as well; isSessionValid asks the client about it when it
        // matters.
        facebook->setAccessToken(*token);
        facebook->setExpirationDate(*expiry);
        currentKIVUser = user;
        // The owner is set before the properties and friends are read, just as
        // saveInMemorySessionToCache sets it before writing them. Keep that order.
        cache.setCacheOwner(user->userID);
    }
    if (!facebook || !currentKIVUser)
        return false;
    if (Value name = cache.getProperty(kAlbumNameSetting); name.isString())
        photoAlbumName = name.asString();
    if (Value description = cache.getProperty(kAlbumDescriptionSetting); description.isString())
        photoAlbumDescription = description.asString();
    Value requests = cache.getProperty(kUseRequestsSetting);
    // A missing entry means no request dialog and, two lines on, wall posts allowed: the same
    // defaults as in loginWithSettings.
    useRequestsForInvite = requests.isNullish() ? false : requests.asBool();
    Value wallPosts = cache.getProperty(kUseWallPostsSetting);
    useWallPostsForInvite = wallPosts.isNullish() ? true : wallPosts.asBool();
    if (auto friends = cache.getFriends())
        friendsCache = std::move(*friends);
    // A value that is no number leaves the option unset; saveInMemorySessionToCache then falls
    // back to 2 days for the friends.
    if (Value days = cache.getProperty(kFriendsDaysSetting); days.isNumber())
        friendCacheRefreshTimeInDays = days.asInt();
    if (Value days = cache.getProperty(kPhotoDaysSetting); days.isNumber())
        photoCacheRefreshTimeInDays = days.asInt();
    return true;
}

// Writes everything a restore reads except the application ID, which loginWithSettings stores.
// Needs both the client and the user, so the login calls it after setting currentKIVUser.
void KIVFacebookProvider::saveInMemorySessionToCache()
{
    if (!facebook || !currentKIVUser) {
        TRACE_LINE(kTraceErr, "ERROR saveInMemorySessionToCache: facebook or currentKIVUser is NULL");
        return;
    }
    FacebookCacheHelper& cache = FacebookCacheHelper::sharedInstance();
    cache.setCacheOwner(currentKIVUser->userID);
    if (facebook->accessToken() && facebook->expirationDate())
        cache.cacheFacebookToken(*facebook->accessToken(), *facebook->expirationDate());
    cache.cacheCurrentUser(currentKIVUser);
    // An empty list is not written. Right after a login the list is still empty, and the friends
    // are cached when their own answer arrives.
    if (!friendsCache.empty())
        cache.cacheFriends(friendsCache, friendCacheRefreshTimeInDays.value_or(kDefaultFriendsDays));
    if (photoAlbumName)
        cache.cacheProperty(kAlbumNameSetting, Value(*photoAlbumName));
    if (photoAlbumDescription)
        cache.cacheProperty(kAlbumDescriptionSetting, Value(*photoAlbumDescription));
    // An unset option is handed over as an empty Value; the checks for null and for a number on
    // the reading side treat such a value as missing.
    auto number = [](const std::optional<std::int64_t>& n) { return n ? Value::integer(*n) : Value(); };
    auto flag = [](const std::optional<bool>& b) { return b ? Value(*b) : Value(); };
    cache.cacheProperty(kPhotoDaysSetting, number(photoCacheRefreshTimeInDays));
    cache.cacheProperty(kFriendsDaysSetting, number(friendCacheRefreshTimeInDays));
    cache.cacheProperty(kUseRequestsSetting, flag(useRequestsForInvite));
    cache.cacheProperty(kUseWallPostsSetting, flag(useWallPostsForInvite));
}

void KIVFacebookProvider::addFriendToCache(const std::shared_ptr<KIVUser>& user)
{
    if (user)
        friendsCache[user->userID] = user;
}

// The ID has to be a non-empty text, so a numeric one is refused with null; the names may be
// missing.
std::shared_ptr<KIVUser> KIVFacebookProvider::newUserFromGetUserResponse(const Value& response)
{
    if (!response.isKeyed() || !response["id"].isString() || response["id"].asString().empty())
        return nullptr;
    auto user = std::make_shared<KIVUser>();
    user->associatedProvider = kFacebookBit;
    user->userID = response["id"].asString();
    user->firstName = textOf(response["first_name"]);
    user->lastName = textOf(response["last_name"]);
    return user;
}

// ---- Login and logout.

void KIVFacebookProvider::loginWithSettings(const Value& settings, const std::string& operationKey)
{
    // A valid session answers at once, and the settings passed in are then not looked at.
    if (isLoggedIn()) {
        returnSuccess(operationKey, Notes::kLoginComplete);
        return;
    }
    // Goes before the new values are set, because it would wipe them. It also removes older login
    // records, so that fbDidLogin, which insists on exactly one, finds just the record added
    // below.
    clearSessionFromMemory();
    const Value& appId = settings[kAppIDSetting];
    if (!appId.isString() || appId.asString().empty()) {
        TRACE_LINE(kTraceErr, "ERROR Facebook login without an application id");
        returnError(operationKey, Notes::kLoginComplete, kErrFailed, "No Facebook application id");
        return;
    }
    // Entitlements that are not an array count as none, and entries that are not text are skipped.
    std::vector<std::string> permissions;
    for (const Value& permission :
        settings[kEntitlementsSetting].isArray() ? settings[kEntitlementsSetting].items() : std::vector<Value> {})
        if (permission.isString())
            permissions.push_back(permission.asString());
    // A missing text stays unset instead of empty; likeUser refuses to run without an album name.
    auto optionalText = [&](const char* key) -> std::optional<std::string> {
        const Value& v = settings[key];
        return v.isString() ? std::optional(v.asString()) : std::nullopt;
    };
    photoAlbumName = optionalText(kAlbumNameSetting);
    photoAlbumDescription = optionalText(kAlbumDescriptionSetting);
    friendCacheRefreshTimeInDays
        = settings[kFriendsDaysSetting].isNumber() ? settings[kFriendsDaysSetting].asInt() : kDefaultFriendsDays;
    photoCacheRefreshTimeInDays
        = settings[kPhotoDaysSetting].isNumber() ? settings[kPhotoDaysSetting].asInt() : kDefaultPhotoDays;
    useRequestsForInvite = settings[kUseRequestsSetting].isNullish() ? false : settings[kUseRequestsSetting].asBool();
    useWallPostsForInvite = settings[kUseWallPostsSetting].isNullish() ? true : settings[kUseWallPostsSetting].asBool();

    // Stored here because saveInMemorySessionToCache does not write it, and without it the next
    // start could not restore the session.
    FacebookCacheHelper::sharedInstance().cacheAppId(appId.asString());
    facebook = FacebookClient::create(appId.asString(), m_delegate);

    // This record belongs to no graph request. It holds the operation key from the authorisation
    // until the "me" answer, when stateEngine takes it out.
    auto login = std::make_shared<RequestRecord>();
    login->requestType = kLoginRequest;
    login->operationKey = operationKey;
    login->photoAlbumName = photoAlbumName;
    login->photoAlbumDescription = photoAlbumDescription;
    login->state = kLogin;
    // Added before authorize, so that the client's callback finds it however early it comes.
    requestArray.push_back(login);
    facebook->authorize(permissions);
}

std::size_t KIVFacebookProvider::pendingLoginRequests() const
{
    return std::count_if(requestArray.begin(), requestArray.end(),
        [](const auto& record) { return record->requestType == kLoginRequest; });
}

std::shared_ptr<KIVFacebookProvider::RequestRecord> KIVFacebookProvider::removeLoginRequest()
{
    for (auto it = requestArray.rbegin(); it != requestArray.rend(); ++it)
        if ((*it)->requestType == kLoginRequest) {
            auto record = *it;
            // A reverse iterator's base lies one element further on, so stepping once more gives
            // the element itself. With the login at index 1 of 3, base() is index 2 and
            // std::next(it).base() is index 1.
            requestArray.erase(std::next(it).base());
            return record;
        }
    return nullptr;
}

void KIVFacebookProvider::fbDidLogin()
{
    // A callback that comes when the login was already answered or cancelled finds no record and
    // is ignored.
    if (pendingLoginRequests() != 1)
        return;
    for (auto& record : requestArray)
        if (record->requestType == kLoginRequest)
            record->state = kGetMe;
    // The request for the user runs without a key of its own. The key stays with the login record,
    // so the login is not answered before the user is known.
    RequestRecord me;
    me.state = kGetMe;
    me.userId = "me";
    send("me", {}, {}, kGetUserRequest, std::nullopt, me);
}

void KIVFacebookProvider::fbDidNotLogin()
{
    // Taken out before the session is cleared, because clearing empties requestArray and the key
    // would be lost with it.
    auto login = removeLoginRequest();
    if (!login)
        return;
    clearSessionFromMemory();
    returnError(login->operationKey, Notes::kLoginComplete, kErrCancelled, kLoginCancelledMessage);
}

void KIVFacebookProvider::logoutUsingOperationKey(const std::string& operationKey)
{
    // The client has to be told before clearSessionFromCache, which drops it. The answer is a
    // success with or without a client.
    if (facebook)
        facebook->logout();
    clearSessionFromCache();
    returnSuccess(operationKey, Notes::kLogoutComplete);
}

// ---- Friends, users, boards.

void KIVFacebookProvider::startFriendsFetch(const std::optional<std::string>& operationKey)
{
    // Without a key the answer just fills friendsCache, as after a login; with one it also answers
    // getUsersWithFilter's operation.
    RequestRecord record;
    record.state = kGetFriends;
    record.userId = "me";
    send("me/friends", {}, {}, kGetFriendsRequest, operationKey, record);
}

void KIVFacebookProvider::getUsersWithFilter(int, const std::shared_ptr<KIVUser>&, const std::string& key)
{
    if (!currentKIVUser) {
        returnError(key, Notes::kGetUsersComplete, kErrNoCurrentUser, kNoCurrentUserMessage);
        return;
    }
    // A filled cache is answered within the call, and the server is asked when it is empty. The
    // filter plays no part in either case.
    if (!friendsCache.empty()) {
        std::vector<std::shared_ptr<KIVUser>> users;
        for (const auto& [id, user] : friendsCache)
            users.push_back(user);
        returnSuccess(key, Notes::kGetUsersComplete, { usersValue(users), Value(KIVResult::kUsersKey) });
        return;
    }
    startFriendsFetch(key);
}

void KIVFacebookProvider::getUserByID(const std::string& userId, const std::string& operationKey)
{
    if (!currentKIVUser) {
        returnError(operationKey, Notes::kGetUsersComplete, kErrNoCurrentUser, kNoCurrentUserMessage);
        return;
    }
    // Looks in the friends first, then at the current user, and asks the server for anyone else.
    std::shared_ptr<KIVUser> known;
    if (auto it = friendsCache.find(userId); it != friendsCache.end())
        known = it->second;
    else if (equalsIgnoringCase(currentKIVUser->userID, userId))
        known = currentKIVUser;
    // Even a single user travels as an array under the users key, the same shape as a friends
    // answer.
    if (known) {
        returnSuccess(operationKey, Notes::kGetUsersComplete, { usersValue({ known }), Value(KIVResult::kUsersKey) });
        return;
    }
    RequestRecord record;
    record.state = kGetUser;
    record.userId = userId;
    send(userId, {}, {}, kGetUserRequest, operationKey, record);
}

Value KIVFacebookProvider::findBoardsWithFilter(int, const std::shared_ptr<KIVUser>& user)
{
    if (!currentKIVUser) {
        auto result
            = KIVResult::errorResultWithProvider(kFacebookBit, std::nullopt, kErrNoCurrentUser, Value(kNoErrorMessage));
        return KIVResult::toValue(result);
    }
    // The user can still be remembered while the client's session has run out; no board is offered
    // then.
    if (!isSessionValid()) {
        TRACE_LINE(kTraceErr, "ERROR session is not valid in findBoardsWithFilter");
        return {};
    }
    // A user has one board here, the wall, and its ID is the user's own ID.
    // postToBoardWithPostInfo relies on this when it builds the path.
    auto board = std::make_shared<KIVBoard>();
    board->boardID = user ? user->userID : currentKIVUser->userID;
    board->providerType = kFacebookBit;
    board->title = "User's wall";
    return Value::dictionary({ { KIVResult::kBoardsKey, Value::array({ KIVBoard::toValue(board) }) } });
}

// ---- Posts, invitations, likes, photos, upload.

void KIVFacebookProvider::postToBoardWithPostInfo(const std::shared_ptr<KIVPostInfo>& postInfo, const std::string& key)
{
    if (!currentKIVUser) {
        returnError(key, Notes::kPostToBoardComplete, kErrNoCurrentUser, kNoCurrentUserMessage);
        return;
    }
    // Without a board the post goes to the current user's own wall. For board "7" the path is
    // "7/feed" and target_id is "7".
    std::string boardID = postInfo && postInfo->board ? postInfo->board->boardID : currentKIVUser->userID;
    Value parameters = wallPostParameters(postInfo.get());
    parameters.set("target_id", Value(boardID));
    RequestRecord record;
    record.state = kPostToBoard;
    record.userId = boardID;
    send(boardID + "/feed", parameters, kPost, kPostToBoardRequest, key, record);
}

void KIVFacebookProvider::sendInviteToUser(const std::shared_ptr<KIVUser>& user, int communicationType,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    // A null user is refused there, by the check on the list's entries.
    sendInviteToUsers({ user }, communicationType, inviteInfo, operationKey);
}

void KIVFacebookProvider::sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    if (users.empty() || std::any_of(users.begin(), users.end(), [](const auto& u) { return !u; })) {
        TRACE_LINE(kTraceErr, "ERROR unexpected users array in sendInviteToUsers");
        returnError(operationKey, Notes::kSendInviteComplete, kErrInviteNotSent, kNoInviteChannelMessage);
        return;
    }
    if (!currentKIVUser) {
        returnError(operationKey, Notes::kSendInviteComplete, kErrNoCurrentUser, kNoCurrentUserMessage);
        return;
    }
    // One shared record stands for the whole invitation. It holds the operation key, while the
    // wall posts sent for it have none and point back to it through masterRequest.
    auto invitation = std::make_shared<RequestRecord>();
    invitation->requestType = kInviteFriendRequest;
    invitation->operationKey = operationKey;
    // Counts the wall posts still unanswered; stateEngine takes one off for each answer and
    // replies at zero.
    invitation->numberRemaining = int(users.size());
    invitation->userIds = users;
    invitation->inviteInfo = inviteInfo;

    // Requests off and wall posts on, the defaults, post to the walls directly. Both off leaves no
    // channel and is an error. Requests on opens the dialog, and dialogCompleteWithUrl adds the
    // wall posts if those are on too.
    if (!useRequestsForInvite.value_or(false)) {
        if (useWallPostsForInvite.value_or(false))
            sendInviteToUsersInternal(invitation);
        else
            returnError(operationKey, Notes::kSendInviteComplete, kErrInviteNotSent, kNoInviteChannelMessage);
        return;
    }
    // The body is the dialog's message, so an invitation without one is refused before anything is
    // shown.
    const std::string body = inviteInfo && inviteInfo->postInfo ? inviteInfo->postInfo->body : std::string();
    if (body.empty()) {
        returnError(operationKey, Notes::kSendInviteComplete, kErrInviteNotSent, kEmptyBodyMessage);
        return;
    }
    // Users 7 and 9 become "7,9", with no comma in front of the first.
    std::string to;
    for (const auto& user : users)
        to += (to.empty() ? "" : ",") + user->userID;
    // Stored before the dialog opens, since its callbacks carry no key and take the invitation
    // from here. There is one slot, so one dialog at a time.
    requestDialogData = invitation;
    facebook->dialog("apprequests", Value::dictionary({ { "message", Value(body) }, { "to", Value(to) } }), m_delegate);
}

void KIVFacebookProvider::sendInviteToUsersInternal(const std::shared_ptr<RequestRecord>& invitation)
{
    const KIVPostInfo* post = invitation->inviteInfo ? invitation->inviteInfo->postInfo.get() : nullptr;
    // Sends a separate post per user, so that a wall that refuses it does not keep the others from
    // getting theirs.
    for (const auto& user : invitation->userIds) {
        Value parameters = wallPostParameters(post);
        parameters.set("target_id", Value(user->userID));
        RequestRecord record;
        record.userId = user->userID;
        record.masterRequest = invitation;
        record.state = kInviteWallPost;
        send(user->userID + "/feed", parameters, kPost, kInviteFriendRequest, std::nullopt, record);
    }
}

std::optional<std::string> KIVFacebookProvider::getStringFromUrl(const std::string& url, const std::string& needle)
{
    // The needle is looked for in the URL as it stands, still percent-encoded. The value runs to
    // the next '&' or to the end and is decoded afterwards: "request=" in "request=12&to%5B0%5D=7"
    // gives "12".
    auto at = url.find(needle);
    if (at == std::string::npos)
        return std::nullopt;
    auto start = at + needle.size();
    auto end = url.find('&', start);
    auto raw = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A value that cannot be decoded counts as absent.
    auto text = UrlEncoding::unescape(raw);
    return text ? std::optional(*text) : std::nullopt;
}

void KIVFacebookProvider::dialogCompleteWithUrl(const std::string& url)
{
    auto requestId = getStringFromUrl(url, kRequestIdNeedle);
    // The dialog can also complete without having sent anything. The request ID is the sign that
    // it did, so its absence is handled as a cancellation.
    if (!requestId || requestId->empty()) {
        dialogDidNotCompleteWithUrl(url);
        return;
    }
    std::vector<std::string> recipients;
    for (int n = 0;; ++n) {
        auto id = getStringFromUrl(url, kRecipientNeedleStart + std::to_string(n) + kRecipientNeedleEnd);
        if (!id)
            break;
        recipients.push_back(*id);
    }
    // The exchange empties the slot as it reads it, so a second callback for the same dialog finds
    // nothing and the invitation is not answered twice.
    if (auto invitation = std::exchange(requestDialogData, nullptr)) {
        // With wall posts on, the operation stays open after the dialog and is answered once the
        // posts have come back.
        if (useWallPostsForInvite.value_or(false))
            sendInviteToUsersInternal(invitation);
        else
            returnSuccess(invitation->operationKey, Notes::kSendInviteComplete);
    }
}

void KIVFacebookProvider::dialogDidNotCompleteWithUrl(const std::string&)
{
    if (auto invitation = std::exchange(requestDialogData, nullptr); invitation && invitation->operationKey)
        returnError(invitation->operationKey, Notes::kSendInviteComplete, kErrCancelled, kDialogCancelledMessage);
}

void KIVFacebookProvider::dialogDidFailWithError(const std::string& description)
{
    // Unlike a cancelled dialog, a failed one passes the client's own description on to the
    // caller.
    if (auto invitation = std::exchange(requestDialogData, nullptr); invitation && invitation->operationKey)
        returnError(invitation->operationKey, Notes::kSendInviteComplete, kErrFailed, description);
}

void KIVFacebookProvider::likeUser(const std::shared_ptr<KIVUser>& user, const std::string& operationKey)
{
    if (!currentKIVUser) {
        returnError(operationKey, Notes::kLikeUserComplete, kErrNoCurrentUser, kNoCurrentUserMessage);
        return;
    }
    if (!photoAlbumName || !user) {
        TRACE_LINE(kTraceErr, "ERROR no photo album name available in likeUser");
        returnError(operationKey, Notes::kLikeUserComplete, kErrNoGameAlbum, kNoGameAlbumMessage);
        return;
    }
    // First of two requests: the user's albums are fetched here, and stateEngine then likes the
    // one with the game's album name under the same key.
    RequestRecord record;
    record.state = kLikeUserAlbums;
    record.userId = user->userID;
    // The record keeps its own copy, so the answer is compared with the name in force when the
    // request was sent.
    record.photoAlbumName = photoAlbumName;
    send(user->userID + "/albums", {}, {}, kGetAlbumsRequest, operationKey, record);
}

void KIVFacebookProvider::likeUserImage(
    const std::shared_ptr<KIVUser>&, const std::string& imageID, const std::string& operationKey)
{
    if (!currentKIVUser) {
        returnError(operationKey, Notes::kLikeUserImageComplete, kErrNoCurrentUser, kNoCurrentUserMessage);
        return;
    }
    RequestRecord record;
    record.state = kLikePhoto;
    // The userId field holds the image ID here; the state tells the two uses apart.
    record.userId = imageID;
    send(imageID + "/likes", Value::dictionary(), kPost, kLikePhotoRequest, operationKey, record);
}

void KIVFacebookProvider::getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& operationKey)
{
    if (!user || operationKey.empty()) {
        TRACE_LINE(kTraceErr, "ERROR nil user or key given in getUserPhoto");
        return;
    }
    getUserPhotoInternal(user->userID, operationKey);
}

void KIVFacebookProvider::getUserPhotoInternal(const std::string& userId, const std::optional<std::string>& key)
{
    if (userId.empty()) {
        TRACE_LINE(kTraceErr, "ERROR nil user given in getUserPhoto");
        return;
    }
    // A call without a key is the silent fetch after a login: its failures go unreported, as
    // nobody waits for them.
    if (!currentKIVUser) {
        if (key)
            returnError(key, Notes::kGetUserPhotoComplete, kErrNoCurrentUser, kNoCurrentUserMessage);
        return;
    }
    // A cached picture answers at once and no request is sent. Without a key there is nothing left
    // to do.
    if (auto photo = FacebookCacheHelper::sharedInstance().getPhoto(userId)) {
        if (key)
            returnSuccess(key, Notes::kGetUserPhotoComplete,
                { Value(userId), Value(KIVResult::kUserIDKey), Value::bytes(*photo), Value(KIVResult::kImageDataKey) });
        return;
    }
    RequestRecord record;
    record.state = kPhoto;
    record.userId = userId;
    send(userId + "/picture?type=square", {}, {}, kPhotoRequest, key, record);
}

void KIVFacebookProvider::uploadImage(
    const std::shared_ptr<const Image>& image, const std::optional<std::string>& caption, const std::string& key)
{
    if (!currentKIVUser) {
        returnError(key, Notes::kUploadImageComplete, kErrNoCurrentUser, kNoCurrentUserMessage);
        return;
    }
    // A missing image is made to look like a failed encoding, so that one check below covers both.
    auto png = image ? image->pngData() : Result<std::vector<std::uint8_t>>::failure("no image");
    if (key.empty() || !png) {
        TRACE_LINE(kTraceErr, "ERROR some parameters are NULL in uploadImage");
        if (!key.empty())
            returnError(key, Notes::kUploadImageComplete, kErrFailed, kInvalidDataMessage);
        return;
    }
    Value parameters = Value::dictionary({ { "picture", Value::bytes(*png) } });
    if (caption)
        parameters.set("message", Value(*caption));
    // Handed straight to sendRecord, so it has no request type. The state alone picks its answer,
    // and requestDidLoad treats it like any other request that needs a current user.
    auto record = std::make_shared<RequestRecord>();
    record->userId = "me";
    record->state = kUploadPhoto;
    record->operationKey = key;
    sendRecord("me/photos", parameters, kPost, record);
}

void KIVFacebookProvider::createPhotoAlbum(const std::string& name, const std::optional<std::string>& description)
{
    if (!currentKIVUser)
        return;
    if (name.empty()) {
        TRACE_LINE(kTraceErr, "ERROR some parameters are NULL in createPhotoAlbum");
        return;
    }
    // Lists the albums first; stateEngine sends the creation if none has this name. Name and
    // description travel in the record to that second step, and without a key the outcome is not
    // posted.
    RequestRecord record;
    record.state = kFindGameAlbum;
    record.userId = "me";
    record.photoAlbumName = name;
    record.photoAlbumDescription = description;
    send("me/albums", {}, {}, kGetAlbumsRequest, std::nullopt, record);
}

int KIVFacebookProvider::cancelOperationWithKey(const std::string& operationKey)
{
    // The client's request is not stopped. Its answer finds no record in takeRequest and is
    // dropped there.
    std::erase_if(requestArray, [&](const auto& record) { return record->operationKey == operationKey; });
    return 0;
}

// ---- The request engine.

void KIVFacebookProvider::send(const std::string& path, const Value& parameters, const std::string& method,
    const std::string& type, const std::optional<std::string>& key, const RequestRecord& base)
{
    // Works on a copy, so callers can pass a local record and use one as a template for the next
    // request.
    auto record = std::make_shared<RequestRecord>(base);
    record->requestType = type;
    // An empty key is stored as none, so later code can test for presence alone.
    record->operationKey = key && !key->empty() ? key : std::nullopt;
    sendRecord(path, parameters, method, std::move(record));
}

void KIVFacebookProvider::sendRecord(
    const std::string& path, const Value& parameters, const std::string& method, std::shared_ptr<RequestRecord> record)
{
    if (!facebook) {
        TRACE_LINE(kTraceErr, "ERROR Facebook request without a client: {}", record->requestType);
        return;
    }
    // The handle is known when the call returns, and takeRequest matches on it, so the record has
    // to receive it before it joins the array.
    record->requestId = facebook->requestWithGraphPath(path, parameters, method, m_delegate);
    requestArray.push_back(std::move(record));
}

// Finding a record also removes it, so an answer is handled once. None means that the operation
// was cancelled or the session cleared in the meantime.
std::shared_ptr<KIVFacebookProvider::RequestRecord> KIVFacebookProvider::takeRequest(std::uint64_t handle)
{
    auto it = std::find_if(
        requestArray.begin(), requestArray.end(), [&](const auto& record) { return record->requestId == handle; });
    if (it == requestArray.end())
        return nullptr;
    auto record = *it;
    requestArray.erase(it);
    return record;
}

void KIVFacebookProvider::requestDidLoad(std::uint64_t handle, const Value& result)
{
    auto record = takeRequest(handle);
    if (!record)
        return;
    // The "me" answer of a login arrives before there is a user and is what sets one, so GETUSER
    // has to pass. Other answers are dropped, as they would be stored or reported for nobody.
    if (!currentKIVUser && record->requestType != kGetUserRequest) {
        TRACE_LINE(kTraceErr, "ERROR Getting different request completed when currentKIVUser is nil");
        return;
    }
    stateEngine(record, &result, nullptr);
}

void KIVFacebookProvider::requestDidFailWithError(std::uint64_t handle, const std::string& description)
{
    auto record = takeRequest(handle);
    if (!record)
        return;
    // Takes the same route as a loaded answer: a null result together with a description marks the
    // failure.
    stateEngine(record, nullptr, &description);
}

void KIVFacebookProvider::stateEngine(
    const std::shared_ptr<RequestRecord>& record, const Value* result, const std::string* error)
{
    const auto& key = record->operationKey;
    // A failure, or an answer of the wrong shape, is error 5 with its description.
    std::string failure = error ? *error : std::string();
    // True means that the result is there and has members, so it may be dereferenced afterwards.
    // An answer of another shape sets the failure text for the caller to report.
    auto needDictionary = [&] {
        if (!error && !(result && result->isKeyed()))
            failure = kInvalidDataMessage;
        return failure.empty();
    };
    auto keyed = [&](const char* what) {
        if (key)
            return true;
        TRACE_LINE(kTraceErr, "ERROR key is expected for {} operation", what);
        return false;
    };
    // Ends an operation whose answer holds nothing of use: with no failure reported, it is a
    // success whatever the result contains.
    auto plain = [&](const char* name, const char* what) {
        if (!keyed(what))
            return;
        if (!failure.empty())
            returnError(key, name, kErrFailed, failure);
        else
            returnSuccess(key, name);
    };

    // Two chains run through these states: kLikeUserAlbums leads to kLikeAlbum, and kFindGameAlbum
    // to kCreateAlbum. The record has already left requestArray, so a branch that goes on has to
    // send a new one.
    switch (record->state) {
    case kLikeUserAlbums: {
        if (!keyed("like"))
            return;
        if (!needDictionary()) {
            returnError(key, Notes::kLikeUserComplete, kErrFailed, failure);
            return;
        }
        const Value& albums = (*result)["data"];
        for (const Value& album : albums.isArray() ? albums.items() : std::vector<Value> {})
            if (album.isKeyed() && album["id"].isString()
                && equalsIgnoringCase(textOf(album["name"]), record->photoAlbumName.value_or(""))) {
                // The key moves on to the second request and nothing is answered yet; the
                // kLikeAlbum answer ends the operation.
                RequestRecord like;
                like.state = kLikeAlbum;
                like.userId = album["id"].asString();
                send(like.userId + "/likes", Value::dictionary(), kPost, kLikeAlbumRequest, key, like);
                return;
            }
        returnError(key, Notes::kLikeUserComplete, kErrNoGameAlbum, kNoGameAlbumMessage);
        return;
    }
    case kLikeAlbum: plain(Notes::kLikeUserComplete, "like"); return;
    case kGetMe: {
        // Taken out before the answer is examined, so that the login is over in either case and a
        // repeated fbDidLogin finds nothing to continue.
        auto login = removeLoginRequest();
        if (!login) {
            TRACE_LINE(kTraceErr, "ERROR login request is expected for getMe operation");
            return;
        }
        if (!needDictionary()) {
            returnError(login->operationKey, Notes::kLoginComplete, kErrFailed, failure);
            return;
        }
        auto user = newUserFromGetUserResponse(*result);
        if (!user) {
            returnError(login->operationKey, Notes::kLoginComplete, kErrFailed, kInvalidDataMessage);
            return;
        }
        // Set first: saving refuses to run without a user, and so does the photo fetch below.
        currentKIVUser = user;
        saveInMemorySessionToCache();
        returnSuccess(login->operationKey, Notes::kLoginComplete);
        // Both fetches run without a key and just warm the caches; the login has been answered
        // already and does not depend on them.
        startFriendsFetch(std::nullopt);
        getUserPhotoInternal(user->userID, std::nullopt);
        return;
    }
    case kUploadPhoto: plain(Notes::kUploadImageComplete, "upload-photo"); return;
    case kFindGameAlbum: {
        if (!needDictionary() || !record->photoAlbumName)
            return;
        const Value& albums = (*result)["data"];
        // An album of this name, in whatever case, means that there is nothing to create.
        for (const Value& album : albums.isArray() ? albums.items() : std::vector<Value> {})
            if (album.isKeyed() && equalsIgnoringCase(textOf(album["name"]), *record->photoAlbumName))
                return;
        Value parameters = Value::dictionary({ { "name", Value(*record->photoAlbumName) } });
        if (record->photoAlbumDescription)
            parameters.set("message", Value(*record->photoAlbumDescription));
        // Copied from the finished record to keep the user and the album's name; sendRecord
        // replaces the old handle.
        RequestRecord create = *record;
        create.state = kCreateAlbum;
        send(record->userId + "/albums", parameters, kPost, kCreateAlbumRequest, std::nullopt, create);
        return;
    }
    case kCreateAlbum: return;
    case kPhoto: {
        // A picture arrives as raw bytes and not as a dictionary, so needDictionary does not fit;
        // an empty one counts as invalid.
        if (!error && !(result && result->isBytes() && !result->asBytes().empty()))
            failure = kInvalidDataMessage;
        if (!failure.empty()) {
            if (key)
                returnError(key, Notes::kGetUserPhotoComplete, kErrFailed, failure);
            return;
        }
        if (currentKIVUser)
            FacebookCacheHelper::sharedInstance().cachePhoto(result->asBytes(), record->userId, kPhotoDays);
        if (key)
            returnSuccess(key, Notes::kGetUserPhotoComplete,
                { Value(record->userId), Value(KIVResult::kUserIDKey), *result, Value(KIVResult::kImageDataKey) });
        return;
    }
    case kGetUser: {
        if (!key)
            return;
        if (!needDictionary()) {
            returnError(key, Notes::kGetUsersComplete, kErrFailed, failure);
            return;
        }
        auto user = newUserFromGetUserResponse(*result);
        if (!user)
            returnError(key, Notes::kGetUsersComplete, kErrFailed, kInvalidDataMessage);
        else
            returnSuccess(key, Notes::kGetUsersComplete, { usersValue({ user }), Value(KIVResult::kUsersKey) });
        return;
    }
    case kGetFriends: {
        // The list itself has to be an array; one faulty entry in it is merely skipped in the loop
        // below.
        if (needDictionary() && !(*result)["data"].isArray())
            failure = kInvalidDataMessage;
        if (!failure.empty()) {
            if (key)
                returnError(key, Notes::kGetUsersComplete, kErrFailed, failure);
            return;
        }
        for (const Value& entry : (*result)["data"].items()) {
            if (!entry.isKeyed() || !entry["id"].isString() || entry["id"].asString().empty())
                continue;
            auto user = std::make_shared<KIVUser>();
            user->associatedProvider = kFacebookBit;
            user->userID = entry["id"].asString();
            // These entries are read for a single name, which goes whole into firstName: "Ann Lee"
            // is not split.
            user->firstName = textOf(entry["name"]);
            addFriendToCache(user);
        }
        // The friends are added to those already in memory, and the whole collection is cached and
        // answered, not just the latest entries.
        FacebookCacheHelper::sharedInstance().cacheFriends(friendsCache, kFriendsAnswerDays);
        if (key) {
            std::vector<std::shared_ptr<KIVUser>> users;
            for (const auto& [id, user] : friendsCache)
                users.push_back(user);
            returnSuccess(key, Notes::kGetUsersComplete, { usersValue(users), Value(KIVResult::kUsersKey) });
        }
        return;
    }
    case kInviteWallPost: {
        auto invitation = record->masterRequest;
        if (!invitation || record->userId.empty()) {
            TRACE_LINE(kTraceErr, "ERROR master request/userId is expected for invite friend operation");
            return;
        }
        // A failure is noted per user and does not end the invitation, since other posts may still
        // be on their way.
        if (error)
            invitation->failedUsers[record->userId] = *error;
        // With two users the first answer brings 2 down to 1 and nothing is said; the second
        // reaches 0 and answers. A single failed post turns the whole answer into an error, though
        // the other wall has its post.
        if (--invitation->numberRemaining == 0) {
            if (!invitation->failedUsers.empty())
                returnError(invitation->operationKey, Notes::kSendInviteComplete, kErrFailed, kInvitesFailedMessage);
            else
                returnSuccess(invitation->operationKey, Notes::kSendInviteComplete);
        }
        return;
    }
    case kPostToBoard: plain(Notes::kPostToBoardComplete, "post-to-board"); return;
    case kLikePhoto: plain(Notes::kLikeUserImageComplete, "like-photo"); return;
    default: TRACE_LINE(kTraceErr, "ERROR FBProvider:Unexpected request state from facebook SDK"); return;
    }
}

// ---- Answers.

void KIVFacebookProvider::returnSuccess(
    const std::optional<std::string>& key, const char* name, std::vector<Value> objectsAndKeys)
{
    if (!key) {
        TRACE_LINE(kTraceErr, "ERROR key or name is NULL in returnSuccess");
        return;
    }
    // The list alternates between a value and the name of its entry, for example the user ID, its
    // key, the picture's bytes and their key.
    answer(name, KIVResult::resultWithProvider(kFacebookBit, key, objectsAndKeys));
}

void KIVFacebookProvider::returnError(
    const std::optional<std::string>& key, const char* name, int code, const std::string& message)
{
    // An empty description is replaced by a fixed text, so the error's value is not left blank.
    answer(name,
        KIVResult::errorResultWithProvider(
            kFacebookBit, key, code, Value(message.empty() ? kNoErrorMessage : message)));
}

} // namespace tessaly
