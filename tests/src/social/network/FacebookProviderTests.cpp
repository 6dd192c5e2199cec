/*
 * Drives a KIVFacebookProvider against a scripted fake client and checks the notifications it
 * posts. A test queues answers in script->answers under the request path, calls the provider,
 * moves the manual clock with advance(0) so that pending answers arrive, and then reads what the
 * fixture's observer put into posted. The user defaults and FacebookCacheHelper outlive a single
 * provider, so loggedIn() wipes both before it builds a new one. Answers have to be queued before
 * the advance that needs them.
 */
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "services/fakes/FakeFacebookClient.h"
#include "social/network/FacebookCacheHelper.h"
#include "social/network/KIV.h"
#include "social/network/KIVBoard.h"
#include "social/network/KIVFacebookProvider.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"
#include "social/network/KIVProviderRegistry.h"
#include "social/network/KIVRegistration.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tessaly::test {
namespace {

using Answer = FakeFacebookClient::Answer;
using Outcome = FakeFacebookClient::LoginOutcome;
using P = KIVFacebookProvider;
namespace Notes = KIVProviderNotification;

// The default id matches the "42/picture?type=square" path that the login tests script, because
// the provider builds that path from the id it reads here.
Value meRecord(const std::string& id = "42")
{
    return Value::dictionary({ { "id", Value(id) }, { "first_name", Value("Lan") }, { "last_name", Value("Wu") } });
}
// Two friends wrapped in a "data" array, which is why a filled friendsCache is expected to have
// size 2.
Value friendsPage()
{
    return Value::dictionary({ { "data",
        Value::array({ Value::dictionary({ { "id", Value("7") }, { "name", Value("Mei Lin") } }),
            Value::dictionary({ { "id", Value("8") }, { "name", Value("Hao Chen") } }) }) } });
}
// An Answer is a value followed by an error text; here the error stays empty, and failed() does
// the reverse.
Answer ok(Value v)
{
    return { std::move(v), {} };
}
Answer failed(std::string text)
{
    return { {}, std::move(text) };
}
Answer png()
{
    return ok(Value::bytes({ 0x89, 'P', 'N', 'G' }));
}

// Fills just the id and the provider number; the other fields keep their defaults, so a test that
// needs more has to set it itself.
std::shared_ptr<KIVUser> fbUser(const std::string& id)
{
    auto user = std::make_shared<KIVUser>();
    user->userID = id;
    user->associatedProvider = 1;
    return user;
}

// Reads the bytes unchanged, so a search sees exactly what is on disk. A file that cannot be
// opened gives an empty string.
std::string storedText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FacebookProvider : public ManualClockFixture {
protected:
    // One received notification, with the result already rebuilt from its userInfo so that tests
    // can read code, key and entries directly.
    struct Posted {
        std::string name;
        std::shared_ptr<KIVResult> result;
    };

    FacebookProvider()
    {
        // Tracing is set up before any provider exists; the token test reads the logged lines back
        // through ringLines().
        TraceLogInit(kTraceVerb, false, nullptr, 1, 1);
        // The factory that was in place is kept so that the destructor can put it back for other
        // tests.
        previousFactory = FakeFacebookClient::install(script);
        // Only these names are recorded; a notification under another name would not show up in
        // posted. The fixture itself is the observer token, which lets the destructor remove all
        // nine registrations with one call.
        for (const char* name : { Notes::kLoginComplete, Notes::kLogoutComplete, Notes::kGetUsersComplete,
                 Notes::kPostToBoardComplete, Notes::kSendInviteComplete, Notes::kLikeUserComplete,
                 Notes::kLikeUserImageComplete, Notes::kGetUserPhotoComplete, Notes::kUploadImageComplete })
            NotificationCenter::defaultCenter().addObserver(name, nullptr, this, [this](const Notification& n) {
                posted.push_back({ n.name, KIVResult::from(n.userInfo) });
            });
    }
    // The observer goes first because its lambda captures this fixture, and so nothing the
    // provider posts while being released is recorded. The provider is released before the earlier
    // factory comes back.
    ~FacebookProvider() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        provider.reset();
        FacebookClient::installFactory(previousFactory);
        FacebookCacheHelper::sharedInstance().setCacheOwner("");
        // The script keeps every client it made and each client keeps the script.
        script->clients.clear();
    }

    static Value settings(bool requests = false, bool wallPosts = true)
    {
        return Value::dictionary({ { "appID", Value("1234") },
            { "entitlements", Value::array({ Value("publish_stream") }) }, { "photoAlbumName", Value("My Garden") },
            { "useRequestsForInvite", Value(requests) }, { "useWallPostsForInvite", Value(wallPosts) } });
    }
    // The new provider is constructed before the assignment releases the old one, so both exist
    // for a moment. A test that needs the old one gone first calls provider.reset() beforehand.
    std::shared_ptr<P> make()
    {
        provider = std::make_shared<P>();
        return provider;
    }
    // A provider logged in as 42 with the friends 7 and 8, its answers cleared.
    P& loggedIn(bool requests = false, bool wallPosts = true)
    {
        // This must come before make(), because a new provider restores a cached login by itself;
        // loginWithSettings would then answer at once and leave the scripted answers unused.
        forgetEverything();
        make();
        script->answers["me"].push_back(ok(meRecord()));
        script->answers["me/friends"].push_back(ok(friendsPage()));
        script->answers["42/picture?type=square"].push_back(png());
        provider->loginWithSettings(settings(requests, wallPosts), "login");
        advance(0);
        advance(0);
        EXPECT_TRUE(provider->isSessionValid());
        // The login's own traffic is dropped so that posted[0] and requests[0] belong to the
        // test's first call. Authorizations, clients and dialogs are kept, so tests that count
        // those must allow for the login or clear them.
        posted.clear();
        script->requests.clear();
        script->answers.clear();
        return *provider;
    }
    // No cached login, player, friends or photos: the next provider starts logged out.
    static void forgetEverything()
    {
        auto defaults = UserDefaults::standardUserDefaults();
        const Value all = defaults->dictionaryRepresentation();
        std::vector<std::string> keys;
        for (const auto& [key, value] : all.entries())
            keys.push_back(key);
        for (const auto& key : keys)
            defaults->removeObjectForKey(key);
        defaults->synchronize();
        // The token is kept outside the defaults, as the token test checks, so emptying the
        // defaults would not remove it.
        FacebookCacheHelper::sharedInstance().deleteFacebookToken();
    }
    // A request without a method is listed by its path alone, as in "me"; one with a method gets
    // it in front, as in "POST 7/feed".
    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const auto& r : script->requests)
            out.push_back(r.method.empty() ? r.path : r.method + " " + r.path);
        return out;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With nothing
    // posted it returns an empty placeholder so the caller can carry on and report; with several
    // it returns the last. The reference points into posted, so it must not be used after posted
    // grows or is cleared.
    const Posted& only()
    {
        EXPECT_EQ(posted.size(), 1u);
        static Posted none { "", std::make_shared<KIVResult>() };
        return posted.empty() ? none : posted.back();
    }
    static std::string error(const Posted& p) { return p.result->objectForKey(Value("error")).describe(); }

    // Declared first so that it is destroyed last of these members, after the provider and script.
    TempHome home;
    std::shared_ptr<FakeFacebookClient::Script> script = std::make_shared<FakeFacebookClient::Script>();
    FacebookClient::Factory previousFactory;
    std::shared_ptr<P> provider;
    // Filled by the observer in order of arrival; tests clear it between phases.
    std::vector<Posted> posted;
};

// Follows one login from the call to the caches. The call itself posts nothing; the key "k1" comes
// back once the "me" record is in, and the friends and photo fetched afterwards fill the
// provider's own friendsCache and the shared cache helper without posting again.
TEST_F(FacebookProvider, LoginReadsMeSavesTheUserAndFillsBothCaches)
{
    make();
    EXPECT_FALSE(provider->isSessionValid());
    EXPECT_EQ(provider->getInfo()->caps, 0xE89F);
    script->answers["me"].push_back(ok(meRecord()));
    script->answers["me/friends"].push_back(ok(friendsPage()));
    script->answers["42/picture?type=square"].push_back(png());
    provider->loginWithSettings(settings(), "k1");
    EXPECT_TRUE(posted.empty()); // nothing answers inside the call
    ASSERT_EQ(script->authorizations.size(), 1u);
    EXPECT_EQ(script->authorizations[0], std::vector<std::string> { "publish_stream" });
    advance(0); // fbDidLogin -> GET me
    advance(0); // me answered; friends and own photo asked without a key
    const Posted& p = only();
    EXPECT_EQ(p.name, Notes::kLoginComplete);
    EXPECT_EQ(p.result->errorCode, 0);
    EXPECT_EQ(p.result->operationKey, std::optional<std::string>("k1"));
    EXPECT_EQ(provider->currentUser()->userID, "42");
    EXPECT_EQ(provider->currentUser()->lastName, "Wu");
    // The order matters: the picture path contains "42", which is known only after "me" has been
    // answered.
    EXPECT_EQ(paths(), (std::vector<std::string> { "me", "me/friends", "42/picture?type=square" }));
    advance(0);
    EXPECT_EQ(posted.size(), 1u); // the keyless fetches answer nobody
    EXPECT_EQ(provider->friendsCache.size(), 2u);
    auto& cache = FacebookCacheHelper::sharedInstance();
    EXPECT_EQ(cache.getCurrentUser()->userID, "42");
    EXPECT_TRUE(cache.getFriends());
    EXPECT_TRUE(cache.getPhoto("42"));

    // Logged in: the next login answers at once without the client.
    posted.clear();
    // The count of authorizations staying at 1 shows that the valid session was reused, and no
    // advance is needed for the answer.
    provider->loginWithSettings(settings(), "k2");
    EXPECT_EQ(only().result->errorCode, 0);
    EXPECT_EQ(script->authorizations.size(), 1u);
}

// Each way a login can fail must give exactly one notification with its code and text, and leave
// no valid session behind. Cancelling gives 6; a failing or unusable "me" gives 5, with the
// network's text in the first case and a fixed text when the record has no id or is not a
// dictionary.
TEST_F(FacebookProvider, LoginFailuresAnswerTheirCodes)
{
    struct Case {
        const char* name;
        Outcome login;
        // Empty when the login ends before "me" would be asked, as in the cancelled case.
        std::optional<Answer> me;
        int code;
        std::string message;
    };
    const Case cases[] = {
        { "cancelled", Outcome::Cancel, std::nullopt, 6, "User cancelled the login" },
        { "me fails", Outcome::Succeed, failed("The network is down"), 5, "The network is down" },
        { "me without id", Outcome::Succeed, ok(Value::dictionary({ { "name", Value("x") } })), 5,
            "INVALID data from facebook provider" },
        { "me not a dictionary", Outcome::Succeed, ok(Value::array()), 5, "INVALID data from facebook provider" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        script->login = c.login;
        script->answers.clear();
        if (c.me)
            script->answers["me"].push_back(*c.me);
        make()->loginWithSettings(settings(), "k");
        advance(0);
        advance(0);
        const Posted& p = only();
        EXPECT_EQ(p.name, Notes::kLoginComplete);
        EXPECT_EQ(p.result->errorCode, c.code);
        EXPECT_EQ(p.result->objectForKey(Value("error")), Value(c.message));
        EXPECT_FALSE(provider->isSessionValid());
        // A failed login must not leave an operation waiting in the provider, or a later answer
        // could be matched to it.
        EXPECT_TRUE(provider->requests().empty());
    }
}

// Starting a second login while the first is open creates a second client and replaces the key.
// Both clients then report success to the same provider, yet only one notification may appear,
// carrying "new"; "old" gets no answer.
TEST_F(FacebookProvider, ASecondLoginWhilePendingAnswersOnlyTheNewKey)
{
    // Pending leaves the login open until the test calls completeLogin() by hand, which lets it
    // choose the order of the two clients.
    script->login = Outcome::Pending;
    make()->loginWithSettings(settings(), "old");
    provider->loginWithSettings(settings(), "new");
    ASSERT_EQ(script->clients.size(), 2u);
    script->answers["me"].push_back(ok(meRecord()));
    script->clients[0]->completeLogin(true); // the forgotten client: its delegate is the same provider
    script->clients[1]->completeLogin(true);
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].result->operationKey, std::optional<std::string>("new"));
}

// With a lifetime of 100 the session holds at 99 and has ended at 100, so the moment of expiry
// itself no longer counts as valid. The second half checks what a new provider takes over from the
// cache.
TEST_F(FacebookProvider, TheSessionIsValidUntilItsExpiryAndACachedLoginIsRestored)
{
    script->lifetime = 100;
    loggedIn();
    advance(99);
    EXPECT_TRUE(provider->isSessionValid());
    advance(1);
    EXPECT_FALSE(provider->isSessionValid());

    // A new provider restores the cached login without asking the client anything.
    script->lifetime = 3600;
    provider.reset();
    loggedIn();
    provider.reset();
    // Counted after the login so that the restoring provider's single new client can be told apart
    // from the earlier ones.
    const std::size_t clients = script->clients.size();
    make();
    EXPECT_EQ(script->clients.size(), clients + 1);
    EXPECT_TRUE(script->requests.empty());
    EXPECT_TRUE(script->clients.back()->isSessionValid());
    ASSERT_TRUE(provider->currentUser());
    EXPECT_EQ(provider->currentUser()->userID, "42");
    EXPECT_EQ(provider->friendsCache.size(), 2u);
    EXPECT_EQ(provider->photoAlbumName, std::optional<std::string>("My Garden"));
    // The restored friends matter here: with an empty friendsCache, isLoggedIn() would send a
    // "me/friends" request.
    EXPECT_TRUE(provider->isLoggedIn());
    EXPECT_TRUE(posted.empty());
}

// The first check proves that the token really was in use and can be read back through the cache
// helper; without it, finding no trace of the token in the defaults file and the log lines would
// show nothing.
TEST_F(FacebookProvider, TheTokenStaysOutOfTheDefaultsAndTheTrace)
{
    // Set before loggedIn(), since the token is handed over during the login. The unusual text
    // keeps a chance match out of the searches.
    script->token = "TOKEN-never-shown-9f2";
    loggedIn();
    EXPECT_EQ(FacebookCacheHelper::sharedInstance().getAccessToken(), script->token);
    EXPECT_EQ(storedText(home.home().defaultsFile()).find(script->token), std::string::npos);
    for (const auto& line : TraceLogger::shared().ringLines())
        EXPECT_EQ(line.find(script->token), std::string::npos) << line;
}

// Runs eight operations against three kinds of answer, 24 passes in all, each on a fresh login.
// Every pass must post exactly one notification with the operation's name and key, whatever the
// answer was.
TEST_F(FacebookProvider, RequestStatesAnswerSuccessFailureAndMalformed)
{
    struct Op {
        const char* name;
        // The path under which the answer is queued; it must equal the operation's first request.
        std::string path;
        Value good;
        const char* note;
        std::function<void(P&)> start;
    };
    // Both "9/feed" operations share this object. The wall post sets a board on it, but the
    // invitation comes earlier in the table and so runs without one; swapping the rows would
    // change that.
    auto postInfo = std::make_shared<KIVPostInfo>();
    postInfo->linkURL = "http://garden";
    // Liking a user takes two requests: "9/albums" is searched for the configured album, then
    // "A1/likes" is sent. The answer says "my garden" while the settings say "My Garden", so the
    // match has to ignore case.
    const Op ops[] = {
        { "like user (1, 2)", "9/albums",
            Value::dictionary({ { "data",
                Value::array({ Value::dictionary({ { "id", Value("A1") }, { "name", Value("my garden") } }) }) } }),
            Notes::kLikeUserComplete, [](P& p) { p.likeUser(fbUser("9"), "op"); } },
        { "upload (5)", "me/photos", Value::dictionary(), Notes::kUploadImageComplete,
            [](P& p) {
                p.uploadImage(Image::draw({ 2, 2 }, 1, [](GraphicsContext&) {}), "My garden", "op");
            } },
        { "photo (8)", "9/picture?type=square", Value::bytes({ 1, 2 }), Notes::kGetUserPhotoComplete,
            [](P& p) { p.getUserPhoto(fbUser("9"), "op"); } },
        { "one user (9)", "9", meRecord("9"), Notes::kGetUsersComplete, [](P& p) { p.getUserByID("9", "op"); } },
        { "friends (10)", "me/friends", friendsPage(), Notes::kGetUsersComplete,
            [](P& p) {
                // Emptied so that the call has to ask "me/friends" instead of using the two
                // friends left by loggedIn().
                p.friendsCache.clear();
                p.getUsersWithFilter(1, nullptr, "op");
            } },
        { "invite wall post (11)", "9/feed", Value::dictionary(), Notes::kSendInviteComplete,
            [postInfo](P& p) {
                auto info = std::make_shared<KIVInviteInfo>();
                info->postInfo = postInfo;
                p.sendInviteToUsers({ fbUser("9") }, 2, info, "op");
            } },
        { "wall post (12)", "9/feed", Value::dictionary(), Notes::kPostToBoardComplete,
            [postInfo](P& p) {
                postInfo->board = std::make_shared<KIVBoard>();
                postInfo->board->boardID = "9";
                p.postToBoardWithPostInfo(postInfo, "op");
            } },
        { "like image (13)", "I5/likes", Value::dictionary(), Notes::kLikeUserImageComplete,
            [](P& p) { p.likeUserImage(fbUser("9"), "I5", "op"); } },
    };
    enum Kind { Success, Failure, Malformed };
    for (const Op& op : ops)
        for (Kind kind : { Success, Failure, Malformed }) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(kind));
            loggedIn();
            // Malformed: an array where a dictionary or bytes belong.
            Answer answer = kind == Success ? ok(op.good)
                : kind == Failure           ? failed("Graph said no")
                                            : ok(Value::array());
            script->answers[op.path].push_back(answer);
            // The second step of liking a user needs its own answer, because the album list is not
            // what a like returns. In the two failing kinds the album answer already ends the
            // operation.
            if (op.path == "9/albums")
                script->answers["A1/likes"].push_back(kind == Success ? ok(Value::dictionary()) : answer);
            op.start(*provider);
            // Two rounds, because liking a user sends its second request only after the first has
            // been answered.
            advance(0);
            advance(0);
            // Posts, likes and uploads read nothing from their answer.
            const bool feedIsLenient = op.path == "9/feed" || op.path == "I5/likes" || op.path == "me/photos";
            ASSERT_EQ(posted.size(), 1u);
            const Posted& p = posted[0];
            EXPECT_EQ(p.name, op.note);
            EXPECT_EQ(p.result->operationKey, std::optional<std::string>("op"));
            if (kind == Success || (kind == Malformed && feedIsLenient)) {
                EXPECT_EQ(p.result->errorCode, 0);
            } else {
                EXPECT_EQ(p.result->errorCode, 5);
                std::string text = p.result->objectForKey(Value("error")).asString();
                // The text of a failed "9/feed" is left out of the comparison: an invitation
                // replaces it with its own summary, kInvitesFailedMessage, as the invitation test
                // shows.
                if (kind == Failure && op.path != "9/feed") {
                    EXPECT_EQ(text, "Graph said no");
                }
                if (kind == Malformed) {
                    EXPECT_EQ(text, "INVALID data from facebook provider");
                }
            }
            // Released before posted is cleared, so anything posted during the release would not
            // count towards the next pass.
            provider.reset();
            posted.clear();
        }
}

// Without a current user, all five operations post code 1 inside the call, with no advance. The
// second half checks that a cancelled key stays silent while another operation still gets its
// answer.
TEST_F(FacebookProvider, NoCurrentUserAnswersOneAndCancelDropsTheLateAnswer)
{
    make();
    provider->getUsersWithFilter(1, nullptr, "a");
    provider->postToBoardWithPostInfo(std::make_shared<KIVPostInfo>(), "b");
    provider->likeUser(fbUser("9"), "c");
    provider->getUserPhoto(fbUser("9"), "d");
    provider->getUserByID("9", "e");
    ASSERT_EQ(posted.size(), 5u);
    for (const auto& p : posted) {
        EXPECT_EQ(p.result->errorCode, 1);
        EXPECT_EQ(p.result->objectForKey(Value("error")), Value("No current user loaded in facebook provider"));
    }
    // This method returns its result instead of posting it, so the code is read from the returned
    // value.
    EXPECT_EQ(provider->findBoardsWithFilter(0, nullptr).recordAs<KIVResult>()->errorCode, 1);

    loggedIn();
    // No answer is scripted for "9" or "10", so both requests stay open until deliver() is called
    // by hand, after the cancel.
    provider->getUserByID("9", "late");
    provider->getUserByID("10", "kept");
    EXPECT_EQ(provider->cancelOperationWithKey("late"), 0);
    FakeFacebookClient::deliver(script->requests[0], ok(meRecord("9")));
    FakeFacebookClient::deliver(script->requests[1], ok(meRecord("10")));
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].result->operationKey, std::optional<std::string>("kept"));
}

// Asking for the logged-in user's own id is answered from memory: "abc" matches "AbC" and no
// request goes out. With the friends emptied, isLoggedIn() still returns true but also sends a
// "me/friends" request on each call; none is answered here, so two checks give two requests.
TEST_F(FacebookProvider, OwnIdMatchesIgnoringCaseAndEmptyFriendsFetchOnEveryCheck)
{
    loggedIn();
    provider->currentKIVUser->userID = "AbC";
    provider->getUserByID("abc", "k");
    EXPECT_EQ(only().result->errorCode, 0);
    EXPECT_TRUE(script->requests.empty());

    provider->friendsCache.clear();
    EXPECT_TRUE(provider->isLoggedIn());
    EXPECT_TRUE(provider->isLoggedIn());
    EXPECT_EQ(paths(), (std::vector<std::string> { "me/friends", "me/friends" }));
}

// Checks how the two flags, the body and the answers of the dialog and the wall posts combine into
// a single notification for the whole invitation.
TEST_F(FacebookProvider, InvitationsThroughRequestsWallPostsOrBoth)
{
    auto invite = [](const std::string& body) {
        auto info = std::make_shared<KIVInviteInfo>();
        info->postInfo = std::make_shared<KIVPostInfo>();
        info->postInfo->body = body;
        info->postInfo->linkURL = "http://garden";
        return info;
    };
    // The keys are percent-encoded: "to%5B0%5D" is "to[0]". The URL therefore reports request 55
    // sent to users 7 and 8.
    const std::string twoFriends = "fbconnect://success?request=55&to%5B0%5D=7&to%5B1%5D=8";
    struct Case {
        const char* name;
        bool requests, wallPosts;
        std::string body;
        // The first word tells the fake how the dialog ends, and the rest is the return URL or the
        // error text.
        std::vector<std::string> dialogEnds;
        // Entry 0 answers user 7 and entry 1 user 8; where an entry is absent the loop queues a
        // success.
        std::vector<Answer> feed;
        int code;
        std::string message;
        // Number of client requests expected. The dialog is recorded in script->dialogs and does
        // not count here.
        std::size_t posts;
    };
    // A body is required only when requests are used: wall posts go out with an empty one, and
    // three spaces pass. A dialog that completes without a request id counts as cancelled, code 6.
    // If one of two wall posts fails, both are still sent and the whole invitation answers 5.
    const Case cases[] = {
        { "requests only", true, false, "Come", { "complete " + twoFriends }, {}, 0, "", 0 },
        { "wall posts only", false, true, "", {}, { ok(Value::dictionary()), ok(Value::dictionary()) }, 0, "", 2 },
        { "both", true, true, "Come", { "complete " + twoFriends },
            { ok(Value::dictionary()), ok(Value::dictionary()) }, 0, "", 2 },
        { "neither", false, false, "Come", {}, {}, 2, P::kNoInviteChannelMessage, 0 },
        { "empty body", true, false, "", {}, {}, 2, P::kEmptyBodyMessage, 0 },
        { "spaces body passes", true, false, "   ", { "complete " + twoFriends }, {}, 0, "", 0 },
        { "no request id", true, false, "Come", { "complete fbconnect://success?to%5B0%5D=7" }, {}, 6,
            P::kDialogCancelledMessage, 0 },
        { "dialog cancelled", true, false, "Come", { "cancel fbconnect://cancel" }, {}, 6, P::kDialogCancelledMessage,
            0 },
        { "dialog failed", true, false, "Come", { "fail The dialog broke" }, {}, 5, "The dialog broke", 0 },
        { "one post fails", false, true, "", {}, { ok(Value::dictionary()), failed("nope") }, 5,
            P::kInvitesFailedMessage, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loggedIn(c.requests, c.wallPosts);
        // loggedIn() leaves old dialogs in place, and the checks below read dialogs[0].
        script->dialogs.clear();
        for (const auto& end : c.dialogEnds)
            script->dialogEnds.push_back(end);
        script->answers["7/feed"].push_back(c.feed.size() > 0 ? c.feed[0] : ok(Value::dictionary()));
        script->answers["8/feed"].push_back(c.feed.size() > 1 ? c.feed[1] : ok(Value::dictionary()));
        provider->sendInviteToUsers({ fbUser("7"), fbUser("8") }, 2, invite(c.body), "inv");
        advance(0);
        advance(0);
        const Posted& p = only();
        EXPECT_EQ(p.name, Notes::kSendInviteComplete);
        EXPECT_EQ(p.result->errorCode, c.code);
        if (c.code) {
            EXPECT_EQ(p.result->objectForKey(Value("error")), Value(c.message));
        }
        EXPECT_EQ(script->requests.size(), c.posts);
        // Skips cases where no dialog should open, such as the empty body, which is refused
        // although requests are on. Both friends share one dialog, with their ids joined as "7,8".
        if (c.requests && !c.dialogEnds.empty()) {
            ASSERT_EQ(script->dialogs.size(), 1u);
            EXPECT_EQ(script->dialogs[0]["to"], Value("7,8"));
            EXPECT_EQ(script->dialogs[0]["frictionless"], Value("1"));
        }
        // Every wall-post parameter goes, the empty ones empty, with the invited user as target.
        for (const auto& r : script->requests) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.parameters["link"], Value("http://garden"));
            EXPECT_EQ(r.parameters["picture"], Value(""));
            EXPECT_TRUE(r.parameters.contains("description"));
            // Ties each post to its target: target_id "7" must go to "7/feed".
            EXPECT_EQ(r.parameters["target_id"].asString() + "/feed", r.path);
        }
        // The feed answers are queued in every case, even those that send no posts, so leftovers
        // are removed before the next one. Unlike the answers, dialogEnds is not cleared by
        // loggedIn().
        script->answers.clear();
        script->dialogEnds.clear();
        provider.reset();
        posted.clear();
    }
    // The key is matched in its encoded form, and here its value runs to the end of the string. An
    // absent key gives nullopt, which differs from an empty value.
    EXPECT_EQ(P::getStringFromUrl("a?request=55&to%5B0%5D=7", "to%5B0%5D="), std::optional<std::string>("7"));
    EXPECT_EQ(P::getStringFromUrl("a?x=1", "request="), std::nullopt);
}

TEST_F(FacebookProvider, OnlyLoginReturnURLsOfItsApplicationReachTheClient)
{
    EXPECT_FALSE(P::routeLoginReturnURL("fb1234://authorize#access_token=t")); // no provider yet
    loggedIn();
    struct Case {
        const char* url;
        bool taken;
    };
    const Case cases[] = { { "fb1234://authorize#access_token=t&expires_in=60", true },
        { "fb12345://authorize#access_token=t", false }, { "http://example.org/?u=fb1234://x", false },
        { "FB1234", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        script->openedURLs.clear();
        EXPECT_EQ(P::routeLoginReturnURL(c.url), c.taken);
        EXPECT_EQ(script->openedURLs.size(), c.taken ? 1u : 0u);
    }
}

// The provider comes from the registry here, not from make(), and must report the same caps as one
// built directly. Creating it on empty storage must neither send a request nor post anything.
TEST_F(FacebookProvider, TheGameRegistersItUnderBitOne)
{
    KIVProviderRegistry registry;
    registerSocialProviders(registry);
    auto made = registry.create(KIV::kFacebook);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getInfo()->providerName, "Facebook");
    EXPECT_EQ(made->getInfo()->caps, 0xE89F);
    EXPECT_TRUE(script->requests.empty()); // creation is inert
    EXPECT_TRUE(posted.empty());
}

} // namespace
} // namespace tessaly::test
