/*
 * Drives a microblog client against a loopback server and a manual clock, from login through
 * picture upload to logout. The fixture scripts the server's replies and points the client at it;
 * a test then starts a request, turns the run loop until the client's state changes, and checks
 * what the server received. Login comes first, since a post is refused without a usable one. Tests
 * replace a scripted reply to steer the next request, and read the session file or a recording
 * delegate for the outcome.
 */
#include "services/MicroblogClient.h"

#include "foundation/UrlRequest.h"
#include "ui/View.h"

#include "support/ConsoleCapture.h"
#include "support/LoopbackServer.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <filesystem>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

class MicroblogClientTests : public ManualClockFixture {
protected:
    // The resolver is a callback, so the client gets the address of this test's own server. Login
    // and upload are answered with success here; a test that needs a refusal sets the reply again
    // before its request.
    MicroblogClientTests()
    {
        client->setServiceResolver([this] { return server.url("/mb"); });
        server.setReply("/mb/login",
            LoopbackServer::Reply::text(R"({"access_token": "secret-token", "expires_in": 100})")
                .withHeader("Content-Type", "application/json"));
        server.setReply("/mb/statuses/upload", LoopbackServer::Reply::text("{}"));
    }
    // Runs before the members are destroyed, so logOut and clear still have the server and the
    // temporary home. The resolver goes too, because it captures this fixture.
    ~MicroblogClientTests() override
    {
        client->logOut();
        client->clear();
        client->setServiceResolver({});
    }
    // A fatal assertion here returns from the helper, not from the test that called it. The
    // optional tells a login still on its way from one answered with false.
    void login()
    {
        std::optional<bool> outcome;
        client->login([&](bool ok) { outcome = ok; });
        ASSERT_TRUE(tickUntil([&] { return outcome.has_value(); }, 10));
        ASSERT_TRUE(*outcome);
    }
    std::vector<LoopbackServer::Request> uploads() const
    {
        std::vector<LoopbackServer::Request> found;
        for (const auto& request : server.requests())
            if (request.path == "/mb/statuses/upload")
                found.push_back(request);
        return found;
    }

    // Declared before the client, so the home outlives it: members are destroyed in reverse order.
    TempHome home;
    LoopbackServer server;
    std::shared_ptr<MicroblogClient> client = std::make_shared<MicroblogClient>();
};

TEST_F(MicroblogClientTests, ALoginIsKeptPrivatelyAndExpiresOnTheClock)
{
    EXPECT_FALSE(client->isLoggedIn());
    login();
    EXPECT_TRUE(client->isLoggedIn());
    const fs::path file = MicroblogClient::sessionFilePath();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // The login lasts 100 s by the server's answer: still good after 99 s, gone after 101 s.
    advance(99);
    EXPECT_TRUE(client->isLoggedIn());
    advance(2);
    EXPECT_FALSE(client->isLoggedIn());
    EXPECT_FALSE(client->postStatus("text", server.url("/pic.png")));
}

// The post leaves only once its picture has arrived; the run loop is never held up waiting.
TEST_F(MicroblogClientTests, APostWaitsForItsPictureWithoutBlockingAndCarriesIt)
{
    login();
    // The held reply keeps the picture on its way until release() is called, so the wait can be
    // observed.
    server.setReply("/pic.png", LoopbackServer::Reply::text("PNG-BYTES").held());
    ASSERT_TRUE(client->postStatus("我的凉亭 2", server.url("/pic.png")));
    EXPECT_EQ(client->pendingCount(), 1u);
    ASSERT_TRUE(tickUntil([&] { return server.requestCount() >= 2; }, 10)); // the login and the picture
    // These turns move the clock 1 s in all (20 × 0.05), giving an upload sent too early the
    // chance to show up.
    for (int i = 0; i < 20; ++i) {
        loop().runOnce(0.005);
        advance(0.05);
    }
    EXPECT_TRUE(uploads().empty());
    server.release();
    ASSERT_TRUE(tickUntil([&] { return client->pendingCount() == 0; }, 10));
    auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "PNG-BYTES");
    EXPECT_EQ(findHeader(sent[0].headers, "Authorization").value_or(""), "OAuth2 secret-token");
    EXPECT_NE(sent[0].query.find("status="), std::string::npos);
    EXPECT_EQ(client->posts().size(), 1u);
}

TEST_F(MicroblogClientTests, ARefusedLoginIsForgotten)
{
    login();
    server.setReply("/pic.png", LoopbackServer::Reply::text("PNG"));
    // The picture loads normally; the 401 comes from the upload. A refused post also leaves the
    // pending count, so the wait below ends.
    server.setReply("/mb/statuses/upload", LoopbackServer::Reply::text(R"({"error": "expired_token"})", 401));
    ASSERT_TRUE(client->postStatus("text", server.url("/pic.png")));
    ASSERT_TRUE(tickUntil([&] { return client->pendingCount() == 0; }, 10));
    EXPECT_FALSE(client->isLoggedIn());
}

// Hears the client's answers in order.
class RecordingMicroblogDelegate : public MicroblogClientDelegate {
public:
    void microblogDidLogIn(MicroblogClient&) override { heard.push_back("login"); }
    void microblogDidLogOut(MicroblogClient&) override { heard.push_back("logout"); }
    void microblogDidFailToLogIn(MicroblogClient&, const std::string&) override { heard.push_back("failed"); }
    std::vector<std::string> heard;
};

// The delegate hears a login, a refused login and a logout; the application's key and secret go
// in the login's body and never into the console; the login sheet lies over the given view while
// the login is on its way.
TEST_F(MicroblogClientTests, TheDelegateHearsLoginsAndLogoutsAndTheSecretsStayUnlogged)
{
    ConsoleCapture console;
    auto delegate = std::make_shared<RecordingMicroblogDelegate>();
    client->setDelegate(delegate);
    client->setCredentials("app-key-1", "app-secret-2");
    auto over = std::make_shared<View>(Rect { 0, 0, 400, 300 });
    client->logIn(over);
    ASSERT_TRUE(client->loginSheet());
    EXPECT_EQ(client->loginSheet()->superview(), over.get());
    ASSERT_TRUE(tickUntil([&] { return !delegate->heard.empty(); }, 10));
    EXPECT_FALSE(client->loginSheet());
    EXPECT_TRUE(over->subviews().empty());
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests()[0].body, "client_id=app-key-1&client_secret=app-secret-2");

    server.setReply("/mb/login", LoopbackServer::Reply::text(R"({"error": "invalid_client"})", 401));
    client->logIn(nullptr);
    ASSERT_TRUE(tickUntil([&] { return delegate->heard.size() == 2; }, 10));
    // The logout is heard during the call: the list is compared without another turn of the loop.
    client->logOut();
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "login", "failed", "logout" }));
    EXPECT_FALSE(console.contains("app-secret-2"));
    EXPECT_FALSE(console.contains("app-key-1"));
    EXPECT_FALSE(console.contains("secret-token"));
    client->setDelegate({});
}

// A login whose time has passed is held but expired; logged out or expired, a post of a picture in
// memory answers NO and nothing leaves; with a usable login the picture's bytes are the upload.
TEST_F(MicroblogClientTests, APictureInMemoryIsPostedOnlyWithAUsableLogin)
{
    const std::vector<std::uint8_t> picture { 0x89, 'P', 'N', 'G', 1, 2, 3 };
    // With no login held there is nothing to expire, so this is false although no post is
    // possible.
    EXPECT_FALSE(client->isAuthorizeExpired());
    EXPECT_FALSE(client->postStatus("logged out", picture));
    login();
    EXPECT_FALSE(client->isAuthorizeExpired());
    ASSERT_TRUE(client->postStatus("邀请 AB12CD。", picture));
    ASSERT_TRUE(tickUntil([&] { return client->pendingCount() == 0; }, 10));
    auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, std::string(picture.begin(), picture.end()));
    EXPECT_EQ(client->posts().back().pictureBytes, picture.size());

    client->expireAuthorization();
    EXPECT_TRUE(client->isAuthorizeExpired());
    EXPECT_FALSE(client->isLoggedIn());
    EXPECT_FALSE(client->postStatus("expired", picture));
    // Turns the loop so that an upload sent by mistake would arrive; the count stays at the one
    // from the earlier post.
    for (int i = 0; i < 10; ++i)
        loop().runOnce(0.005);
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(client->posts().size(), 1u);
}

} // namespace
} // namespace tessaly::test
