#include "foundation/HttpCookieStorage.h"
#include "foundation/UrlSession.h"

#include "support/LoopbackServer.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// What a "Set-Cookie" answer from a host keeps: the session flag, domain, path and expiry; a cookie
// for a domain the host does not belong to, or without a name, is not kept.
TEST(HttpCookieJar, SetCookieHeadersAreReadAsTheHostMayAskFor)
{
    struct Case {
        const char* header;
        bool kept;
        const char* domain;
        const char* path;
        bool session;
        bool hostOnly;
    };
    const Case cases[] = {
        { "sid=abc; Path=/; HttpOnly", true, "login.example", "/", true, true },
        { "keep=1; Max-Age=3600", true, "login.example", "/mb", false, true },
        { "keep=1; Expires=Wed, 21 Oct 2037 07:28:00 GMT", true, "login.example", "/mb", false, true },
        { "wide=1; Domain=.example; Path=/x", true, "example", "/x", true, false },
        { "evil=1; Domain=other.test", false, "", "", false, false },
        { "=novalue", false, "", "", false, false },
        { "noequals", false, "", "", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        auto cookie = HttpCookieStorage::parseSetCookie(c.header, "login.example", 1000, "/mb");
        ASSERT_EQ(cookie.has_value(), c.kept);
        if (!cookie)
            continue;
        EXPECT_EQ(cookie->domain, c.domain);
        EXPECT_EQ(cookie->path, c.path);
        EXPECT_EQ(cookie->isSessionOnly(), c.session);
        EXPECT_EQ(cookie->hostOnly, c.hostOnly);
    }
}

// The jar replaces a cookie of the same name, domain and path, drops an expired one, lists what it
// holds and deletes one by one.
TEST(HttpCookieJar, KeepsReplacesAndDeletes)
{
    HttpCookieStorage jar;
    jar.setCookiesFromHeaders({ { "Set-Cookie", "a=1; Path=/" }, { "Set-Cookie", "b=2; Path=/; Max-Age=60" } },
        "http://127.0.0.1:9/mb/login", 1000);
    jar.setCookiesFromHeaders({ { "set-cookie", "a=3; Path=/" } }, "http://127.0.0.1:9/mb/login", 1000);
    ASSERT_EQ(jar.cookies().size(), 2u);
    EXPECT_EQ(jar.cookies()[0].value, "3");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://127.0.0.1:9/mb/x", 1001), "a=3; b=2");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://127.0.0.1:9/mb/x", 1061), "a=3");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://127.0.0.2:9/mb/x", 1001), "");
    jar.setCookiesFromHeaders({ { "Set-Cookie", "b=gone; Path=/; Max-Age=0" } }, "http://127.0.0.1/", 1000);
    ASSERT_EQ(jar.cookies().size(), 1u);
    EXPECT_TRUE(jar.deleteCookie(jar.cookies()[0]));
    EXPECT_TRUE(jar.cookies().empty());
}

class HttpCookieSessionTests : public ManualClockFixture {
protected:
    ~HttpCookieSessionTests() override { HttpCookieStorage::sharedStorage().removeAll(); }
    LoopbackServer server;
};

// The URL session fills the shared jar from answers and sends the cookies back to their host.
TEST_F(HttpCookieSessionTests, TheSessionKeepsAndSendsCookies)
{
    HttpCookieStorage::sharedStorage().removeAll();
    server.setReply("/login", LoopbackServer::Reply::text("ok").withHeader("Set-Cookie", "sid=s1; Path=/"));
    server.setReply("/next", LoopbackServer::Reply::text("ok"));
    for (const char* path : { "/login", "/next" }) {
        bool done = false;
        UrlTaskHandlers handlers;
        handlers.onFinish = [&] { done = true; };
        UrlSession::shared().start(UrlRequest(server.url(path)), std::move(handlers));
        ASSERT_TRUE(tickUntil([&] { return done; }, 10));
    }
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(findHeader(server.requests()[0].headers, "Cookie"));
    EXPECT_EQ(findHeader(server.requests()[1].headers, "Cookie").value_or(""), "sid=s1");
    ASSERT_EQ(HttpCookieStorage::sharedStorage().cookies().size(), 1u);
    EXPECT_TRUE(HttpCookieStorage::sharedStorage().cookies()[0].isSessionOnly());
}

} // namespace
} // namespace tessaly::test
