/*
 * Takes the Facebook provider through login, friends, wall posts, invitations and refusals over
 * real requests to the local server. The fixture starts the server, installs a client factory that
 * points at it, and then makes the provider. Answers come as notifications and are filed by their
 * operation key, so a test starts an operation and waits for its key. What reached the server is
 * checked afterwards in its request log.
 */
#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "services/LocalFacebookClient.h"
#include "social/network/FacebookCacheHelper.h"
#include "social/network/KIVBoard.h"
#include "social/network/KIVFacebookProvider.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaly::test {
namespace {

namespace FbNotes = KIVProviderNotification;

// The Facebook provider on the local client against the local server's stand-in, the login coming
// back through the URL route.
class FacebookLocalServer : public DevServerFixture {
protected:
    void SetUp() override
    {
        // The base comes first, because the server's address is needed for the factory below.
        DevServerFixture::SetUp();
        TraceLogInit(kTraceVerb, false, nullptr, 1, 1);
        // The address is worked out now and kept in the factory. The factory has to be in place
        // before the provider is made further down, so that the provider's client is the local
        // one.
        previous
            = FacebookClient::installFactory([service = server().url("/fb")](const std::string& appId, auto delegate) {
                  return std::make_shared<LocalFacebookClient>(appId, std::move(delegate), service,
                      [](const std::string& url) { return KIVFacebookProvider::routeLoginReturnURL(url); });
              });
        for (const char* name : { FbNotes::kLoginComplete, FbNotes::kGetUsersComplete, FbNotes::kPostToBoardComplete,
                 FbNotes::kSendInviteComplete })
            NotificationCenter::defaultCenter().addObserver(name, nullptr, this, [this](const Notification& n) {
                // A second answer with the same key would replace the first, and a wait for a used
                // key would return at once with the old answer. Each operation in a test therefore
                // needs a key of its own.
                answers[KIVResult::from(n.userInfo)->operationKey.value_or("")] = KIVResult::from(n.userInfo);
            });
        provider = std::make_shared<KIVFacebookProvider>();
    }
    void TearDown() override
    {
        // The observer goes first, since its handler writes into this fixture. The provider
        // follows, then the factory is put back, and the server is left to the base at the end.
        NotificationCenter::defaultCenter().removeObserver(this);
        provider.reset();
        FacebookClient::installFactory(previous);
        FacebookCacheHelper::sharedInstance().setCacheOwner("");
        DevServerFixture::TearDown();
    }
    // Runs the loop until the answer is in. If it does not come, the test is marked as failed, but
    // the caller still gets an empty result and can read it without a null check.
    std::shared_ptr<KIVResult> awaitAnswer(const std::string& key)
    {
        EXPECT_TRUE(tickUntil([&] { return answers.count(key) != 0; }, 20)) << key;
        return answers.count(key) ? answers[key] : std::make_shared<KIVResult>();
    }
    // Picks the log entries whose facebook field is `kind`. Entries without the field count as an
    // empty text and are passed over.
    std::vector<nlohmann::json> facebookLog(const std::string& kind)
    {
        std::vector<nlohmann::json> found;
        auto log = server().requestLog();
        EXPECT_TRUE(log.ok());
        if (log)
            for (const auto& entry : *log)
                if (entry.value("facebook", "") == kind)
                    found.push_back(entry);
        return found;
    }

    TempHome home;
    FacebookClient::Factory previous;
    std::shared_ptr<KIVFacebookProvider> provider;
    std::map<std::string, std::shared_ptr<KIVResult>> answers;
};

TEST_F(FacebookLocalServer, LoginFriendsWallPostInvitationAndAnExpiredToken)
{
    // Both ways of inviting are switched on, so one invitation later makes a request and wall
    // posts.
    Value settings = Value::dictionary(
        { { "appID", Value("161616161616") }, { "entitlements", Value::array({ Value("publish_stream") }) },
            { "useRequestsForInvite", Value(true) }, { "useWallPostsForInvite", Value(true) } });
    provider->loginWithSettings(settings, "login");
    EXPECT_EQ(awaitAnswer("login")->errorCode, 0);
    ASSERT_TRUE(provider->currentUser());
    EXPECT_EQ(provider->currentUser()->userID, "100001");
    EXPECT_EQ(provider->currentUser()->firstName, "小蘭");
    // The friends load on their own after the login has been answered. Waiting for all six
    // matters, as the at() calls below throw for a friend who is not there yet.
    ASSERT_TRUE(tickUntil([&] { return provider->friendsCache.size() == 6; }, 20));

    provider->getUsersWithFilter(1, nullptr, "friends");
    auto friends = awaitAnswer("friends");
    std::vector<std::string> names;
    for (const auto& item : friends->objectForKey(Value("users")).items())
        names.push_back(KIVUser::from(item)->firstName);
    EXPECT_EQ(names.size(), 6u);

    auto post = std::make_shared<KIVPostInfo>();
    post->linkURL = "http://127.0.0.1/garden";
    post->linkTitle = "我的花園";
    provider->postToBoardWithPostInfo(post, "post");
    EXPECT_EQ(awaitAnswer("post")->errorCode, 0);

    auto invitation = std::make_shared<KIVInviteInfo>();
    invitation->postInfo = std::make_shared<KIVPostInfo>();
    invitation->postInfo->body = "來我的花園玩";
    std::vector<std::shared_ptr<KIVUser>> two { provider->friendsCache.at("100011"),
        provider->friendsCache.at("100012") };
    // One call with two friends, yet the server sees one request that names both and one wall post
    // for each of them.
    provider->sendInviteToUsers(two, 1, invitation, "invite");
    EXPECT_EQ(awaitAnswer("invite")->errorCode, 0);

    auto requests = facebookLog("request");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["to"], nlohmann::json({ "100011", "100012" }));
    auto posts = facebookLog("post");
    // The log is read after the invitation was answered, so it holds the whole traffic: 1 + 2
    // posts.
    ASSERT_EQ(posts.size(), 3u); // the player's wall, then one per invited friend
    EXPECT_EQ(posts[0]["target"], "100001");
    // The two friends' posts go out together: the server logs them as they arrive.
    const std::set<std::string> invited { posts[1]["target"].get<std::string>(),
        posts[2]["target"].get<std::string>() };
    EXPECT_EQ(invited, (std::set<std::string> { "100011", "100012" }));
    for (const auto& entry : posts)
        EXPECT_EQ(entry["form"]["access_token"], "<token>");

    // The server drops the token while the provider still believes it is logged in, so the next
    // post is the first to notice.
    ASSERT_TRUE(server().postControl("/_control/fb/expire").ok());
    // The same post as before under a new key: the expired token is all that differs.
    provider->postToBoardWithPostInfo(post, "expired");
    auto refused = awaitAnswer("expired");
    EXPECT_EQ(refused->errorCode, 5);
    EXPECT_NE(refused->objectForKey(Value("error")).asString().find("access token"), std::string::npos);
    // The refusal is logged once, so the provider did not try the post again by itself.
    EXPECT_EQ(facebookLog("refused").size(), 1u);
}

TEST_F(FacebookLocalServer, ACancelledAuthorizeAnswersSix)
{
    // Must be sent before the login, as it applies to the next authorize request.
    ASSERT_TRUE(server().postControl("/_control/fb/cancel-next-authorize").ok());
    provider->loginWithSettings(Value::dictionary({ { "appID", Value("161616161616") } }), "login");
    auto answer = awaitAnswer("login");
    // A login the user breaks off is told apart from a failure: 6 here, against 5 for the refused
    // post above.
    EXPECT_EQ(answer->errorCode, 6);
    EXPECT_EQ(answer->objectForKey(Value("error")).asString(), "User cancelled the login");
}

} // namespace
} // namespace tessaly::test
