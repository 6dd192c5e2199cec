/*
 * Runs scripts against servers on this machine and checks how the player treats replies: server
 * steps set faults and hold or release replies, while waits and advances pump the run loop in real
 * time. The timing tests start a request, run steps and compare the loop's time before and after.
 * Requests still open are released or cancelled at the end of a test. A last group checks which
 * addresses may be steered at all.
 */
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlSession.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ServerControl.h"
#include "support/DevServerFixture.h"
#include "support/LoopbackServer.h"
#include "window/StopSignals.h"

#include <csignal>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace tessaly::test {
namespace {

class ScriptServerTest : public DevServerFixture {
protected:
    void SetUp() override
    {
        DevServerFixture::SetUp();
        m_context.setEnvironment("local", server().environmentUrl());
        m_context.setOutput(m_out);
        m_context.realTimeoutSeconds = 10;
    }

    // A content request whose end is posted as "fetched"; its status lands in m_lastStatus.
    void fetch(const std::string& key)
    {
        // The status is stored when the response arrives and the post is made at the end, so a
        // test that has waited for "fetched" can read m_lastStatus.
        UrlTaskHandlers handlers;
        handlers.onResponse = [this](const UrlResponse& r) { m_lastStatus = r.status; };
        handlers.onFinish = [] { NotificationCenter::defaultCenter().post("fetched"); };
        UrlSession::shared().start(UrlRequest(server().url("/cdn/" + key)), std::move(handlers));
    }

    int m_lastStatus = 0;
    std::ostringstream m_out;
    ScriptContext m_context;
    ScriptPlayer m_player { m_context };
};

TEST_F(ScriptServerTest, FaultsSetByAScriptReachTheClient)
{
    auto outcome = m_player.runText(R"(server fault {"kind": "status", "status": 503, "path": "/cdn/*", "times": 1})");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    fetch("catalog.xml");
    // Within 0 gives the wait no game time, so the reply has to come in while the clock stands
    // still.
    ASSERT_TRUE(m_player.runText("wait notification fetched within 0\n").ok());
    EXPECT_EQ(m_lastStatus, 503);
    ASSERT_TRUE(m_player.runText("server clear-faults\nserver clock 1300000000\nserver clock real\n").ok());
}

TEST_F(ScriptServerTest, ANetworkWaitPumpsWithoutMovingTime)
{
    // The hold keeps the reply back until it is released, so the script decides when it arrives.
    ASSERT_TRUE(server().addFault({ { "kind", "none" }, { "path", "/cdn/*" }, { "hold", true } }));
    const double start = loop().time();
    fetch("catalog.xml");
    // Waiting for one held request first makes sure that it has reached the server; a release sent
    // earlier would find nothing to let go.
    auto outcome = m_player.runText("server held 1 within 10\nserver release\nwait notification fetched\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(loop().time(), start);
}

TEST_F(ScriptServerTest, AHeldReplyThatNeverComesEndsTheWaitInRealTime)
{
    ASSERT_TRUE(server().addFault({ { "kind", "none" }, { "path", "/cdn/*" }, { "hold", true } }));
    // Shortens the guard from the fixture's 10 s, since this test has to sit it out.
    m_context.realTimeoutSeconds = 0.3;
    const double start = loop().time();
    fetch("catalog.xml");
    auto outcome = m_player.runText("wait notification fetched\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.message.find("still waiting for its reply"), std::string::npos) << outcome.message;
    EXPECT_EQ(loop().time(), start);
    ASSERT_TRUE(server().releaseAll());
    ASSERT_TRUE(m_player.runText("wait notification fetched\n").ok());
}

// An advance lets a reply on its way arrive before the clock moves: past the short grace as long as
// the local server holds nothing back (a slow machine), but not for a reply it holds on purpose.
TEST_F(ScriptServerTest, AnAdvanceWaitsForASlowReplyButNotForAHeldOne)
{
    // The reply takes 0.4 s, eight times this grace, so only the rule for a server that holds
    // nothing back can keep the clock still for it.
    m_context.replyGraceSeconds = 0.05;
    LoopbackServer slow;
    slow.setReply("/slow", LoopbackServer::Reply::text("late").delayed(0.4));
    const double start = loop().time();
    std::optional<double> arrivedAt;
    UrlTaskHandlers handlers;
    handlers.onFinish = [&] { arrivedAt = loop().time(); };
    UrlSession::shared().start(UrlRequest(slow.url("/slow")), std::move(handlers));
    ASSERT_TRUE(m_player.runText("advance 1\n").ok());
    ASSERT_TRUE(arrivedAt.has_value());
    EXPECT_EQ(*arrivedAt, start) << "the slow reply came in before the clock moved";

    ASSERT_TRUE(server().addFault({ { "kind", "none" }, { "path", "/cdn/*" }, { "hold", true } }));
    fetch("catalog.xml");
    ASSERT_TRUE(m_player.runText("server held 1 within 10\nadvance 1\n").ok());
    // Start plus 2 is one second from each advance: the held reply stopped neither.
    EXPECT_DOUBLE_EQ(loop().time(), start + 2) << "time moved on past the held reply";
    ASSERT_TRUE(server().releaseAll());
    ASSERT_TRUE(m_player.runText("wait notification fetched\n").ok());
}

// A reply that never comes (a peer dripping it a byte at a time) holds an advance only within
// the advance's one allowance of real time, however many steps of the clock it has; a year's
// advance with nothing on its way ends there as well. Each fails saying how far the clock came.
TEST_F(ScriptServerTest, AnAdvanceEndsWithinItsRealTimeWhateverItWaitsFor)
{
    LoopbackServer peer;
    peer.setReply("/drip", LoopbackServer::Reply::text("late").held());
    struct Case {
        const char* name;
        const char* step;
        bool replyOnItsWay;
        const char* says;
    };
    // 31536000 is 365 days of 86400 s. Neither step can finish in the 0.3 s set below: the first
    // must not move the clock at all, the second moves it part of the way.
    const Case cases[] = {
        { "a reply that does not come", "advance 60\n", true, "still waiting for its reply" },
        { "a year with nothing on its way", "advance 31536000\n", false, "advance 31536000 reached only" },
    };
    m_context.realTimeoutSeconds = 0.3;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        if (item.replyOnItsWay)
            UrlSession::shared().start(UrlRequest(peer.url("/drip")), {});
        const double start = loop().time();
        const auto outcome = m_player.runText(item.step);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.message.find(item.says), std::string::npos) << outcome.message;
        if (item.replyOnItsWay)
            EXPECT_EQ(loop().time(), start) << "the clock moved with the reply on its way";
        else
            EXPECT_LT(loop().time() - start, 31536000.0);
        // Leaves nothing on its way for the next case, whose advance must run free of any reply.
        UrlSession::shared().cancelAll();
        peer.release(4);
    }
}

// SIGTERM ends an advance that waits for a reply, as closing the window does: the program's stop
// signals reach the frame hook from the wait itself.
TEST_F(ScriptServerTest, SigtermIsHeardWhileAReplyIsAwaited)
{
    LoopbackServer peer;
    peer.setReply("/drip", LoopbackServer::Reply::text("late").held());
    m_context.realTimeoutSeconds = 600;
    bool closing = false;
    // Installed before the raise below; with the default action SIGTERM would end the whole test
    // program.
    StopSignals signals(loop(), [&](int) { closing = true; });
    ASSERT_TRUE(signals.isInstalled());
    m_context.setFrameHook([&] { return !closing; });
    UrlSession::shared().start(UrlRequest(peer.url("/drip")), {});
    const double start = loop().time();
    // The advance below finds the signal already raised and must stop through the frame hook,
    // which returns false once closing is set.
    ASSERT_EQ(::raise(SIGTERM), 0);
    m_player.runText("advance 60\n");
    EXPECT_TRUE(m_context.isStopped());
    EXPECT_EQ(signals.received(), SIGTERM);
    EXPECT_EQ(loop().time(), start);
    UrlSession::shared().cancelAll();
    peer.release();
}

TEST_F(ScriptServerTest, OnlyTheLocalEnvironmentIsSteered)
{
    m_context.setEnvironment("qa", server().environmentUrl());
    auto outcome = m_player.runText("state\nserver clock 1300000000\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.line, 2);
    EXPECT_NE(outcome.message.find("only in the \"local\" environment"), std::string::npos) << outcome.message;
}

struct AddressCase {
    const char* label;
    const char* url;
    const char* base; // nullptr: refused
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.label;
}

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> { };

TEST_P(ServerAddressTest, OnlyALoopbackHttpServerIsSteered)
{
    const auto& c = GetParam();
    auto control = ServerControl::forAddress(c.url);
    if (!c.base) {
        EXPECT_FALSE(control);
        return;
    }
    ASSERT_TRUE(control) << control.error();
    EXPECT_EQ(control->baseUrl(), c.base);
}

// What counts is the host as a URL defines it: in the lookalike case the loopback address is only
// the start of a longer name, and in the userInfo case it stands before the @, as a user name. An
// accepted address is cut down to scheme, host and port.
INSTANTIATE_TEST_SUITE_P(Addresses, ServerAddressTest,
    ::testing::Values(AddressCase { "environment", "http://127.0.0.1:8080/environment.plist", "http://127.0.0.1:8080" },
        AddressCase { "localhost", "http://localhost:9", "http://localhost:9" },
        AddressCase { "ipv6", "http://[::1]:80/x", "http://[::1]:80" },
        AddressCase { "remote", "http://example.org/environment.plist", nullptr },
        AddressCase { "lookalike", "http://127.0.0.1.example.org/", nullptr },
        AddressCase { "userInfo", "http://127.0.0.1@example.org/", nullptr },
        AddressCase { "https", "https://127.0.0.1/", nullptr }, AddressCase { "empty", "", nullptr }),
    [](const auto& info) { return info.param.label; });

} // namespace
} // namespace tessaly::test
