/*
 * Arms fault rules on a running local server, sends it requests as a client would, and checks both
 * how the client classifies the outcome and what the server logged. Most tests go through the
 * fixture's server: a rule is added, a request uses it up or matches it, and a further request
 * shows whether normal service is back. Held replies also need a fixed order, because the server
 * must report the request as held before the manual clock moves or the reply is released. The last
 * two groups cover a rule given on the command line and a server stopped while it still holds a
 * request.
 */
#include "GatewayClient.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class DevServerFaultTests : public DevServerFixture {
protected:
    GatewayClient::Call call(const std::string& command, Value arguments = Value::array())
    {
        // Each call sends the same query string, so a purchase and a later reading of the balance
        // are made as the same user.
        return GatewayClient::call(server().gatewayUrl() + "?mb_sig_user=dev-1", command, std::move(arguments));
    }

    // Must return void because ASSERT_TRUE returns from the function it stands in. A failed
    // assertion therefore leaves only this helper, and the calling test runs on with the failure
    // recorded.
    void addFault(const Json& rule)
    {
        auto added = server().addFault(rule);
        ASSERT_TRUE(added.ok()) << added.error();
    }

    // The fault the server recorded for the last request to the gateway.
    std::string lastFault()
    {
        // Only the newest gateway entry counts, so this has to be read before another call is
        // made. An empty or unreadable log also gives "none".
        auto log = server().requestsTo("/amf");
        if (!log || log->empty() || !log->back().contains("fault"))
            return "none";
        return log->back()["fault"]["kind"].get<std::string>();
    }
};

TEST_F(DevServerFaultTests, EveryFaultKindIsSeenAsSuchByTheClient)
{
    struct Case {
        const char* rule;
        const char* kind; // as the log records it
        const char* seen; // as the client classifies the reply
    };
    // The two truncate rows differ in what the client can notice. By default the cut body falls
    // short of its announced length and counts as a lost connection; with announceFullLength
    // false, the 12 bytes pass for a complete body and fail only in decoding. A delay still yields
    // a normal reply and is logged as no fault.
    const Case cases[] = {
        { R"({"kind": "status", "status": 500})", "status", "status 500" },
        { R"({"kind": "status", "status": 404})", "status", "status 404" },
        { R"({"kind": "contentType"})", "contentType", "wrong content type" },
        { R"({"kind": "empty"})", "empty", "zero bytes" },
        { R"({"kind": "truncate"})", "truncate", "connection lost" },
        { R"({"kind": "truncate", "bytes": 12, "announceFullLength": false})", "truncate", "undecodable" },
        { R"({"kind": "drop"})", "drop", "connection lost" },
        { R"({"kind": "nonObjectRoot"})", "nonObjectRoot", "not keyed" },
        { R"({"kind": "nonObjectRoot", "root": [1, 2, 3]})", "nonObjectRoot", "not keyed" },
        { R"({"kind": "onStatus"})", "onStatus", "remoting fault" },
        { R"({"kind": "errorVO", "code": 906, "action": "ignore"})", "errorVO", "error 906 ignore" },
        { R"({"kind": "errorVO", "code": 12, "action": "restart", "message": "no"})", "errorVO", "error 12 restart" },
        { R"({"kind": "delay", "delayMs": 20})", "none", "reply" },
    };
    for (const Case& c : cases) {
        Json rule = Json::parse(c.rule);
        rule["command"] = "user.getVO";
        // One use per rule keeps a case from leaking into the next, and lets the second call below
        // show that the rule is spent.
        rule["times"] = 1;
        addFault(rule);
        const auto faulted = call("user.getVO");
        EXPECT_EQ(GatewayClient::classify(faulted), c.seen) << c.rule;
        EXPECT_EQ(lastFault(), c.kind) << c.rule;
        // Spent after one request: the next one is answered normally.
        EXPECT_EQ(GatewayClient::classify(call("user.getVO")), "reply") << c.rule;
        EXPECT_EQ(lastFault(), "none") << c.rule;
    }
}

TEST_F(DevServerFaultTests, ReplyFaultsCarryWhatTheRuleSays)
{
    // No command is named, so the rule applies to whichever request comes next, here
    // bootstrap.load.
    addFault(
        { { "kind", "errorVO" }, { "code", 906 }, { "action", "notify" }, { "message", "again" }, { "times", 1 } });
    const Value error = call("bootstrap.load").root()["errorVO"];
    EXPECT_EQ(error.className(), "ErrorVO");
    EXPECT_EQ(error["errMsg"].asString(), "again");

    addFault({ { "kind", "onStatus" }, { "times", 1 } });
    const auto status = call("bootstrap.load");
    EXPECT_TRUE(hasSuffix(status.target(), "/onStatus"));
    EXPECT_EQ(status.root()["level"].asString(), "error");

    // The "$class" key of the given root becomes the class name of the decoded object.
    addFault({ { "kind", "nonObjectRoot" }, { "root", { { "$class", "Weird" }, { "a", 1 } } }, { "times", 1 } });
    EXPECT_EQ(call("bootstrap.load").root().className(), "Weird");
}

TEST_F(DevServerFaultTests, HeldRepliesWaitForTheReleaseWhileTheClientClockRuns)
{
    // Two uses: one for the request that times out, one for the request that is released.
    addFault({ { "kind", "hold" }, { "command", "stories.get_stories" }, { "times", 2 } });

    // The client gives up on its own (manual) clock while the server holds the reply.
    UrlRequest patient = GatewayClient::amfRequest(server().gatewayUrl(), "stories.get_stories", Value::array(), 1);
    patient.timeoutSeconds = 30;
    auto first = GatewayClient::start(std::move(patient));
    // Without this wait the clock could run out before the request reached the server, and the
    // release below would find nothing held.
    ASSERT_TRUE(server().waitForHeld(loop(), 1));
    // 29 of the 30 seconds pass and the request is still open; two more make 31 and it times out.
    advance(29);
    loop().pump();
    EXPECT_FALSE(first->done());
    advance(2);
    ASSERT_TRUE(first->failure.has_value());
    EXPECT_EQ(first->failure->kind, UrlError::Kind::TimedOut);
    // The client giving up does not free the held reply on the server, so the release still counts
    // one.
    auto released = server().release();
    ASSERT_TRUE(released.ok());
    EXPECT_EQ(*released, 1u);

    // Held and then released, the reply is the normal one.
    auto second = GatewayClient::start(
        GatewayClient::amfRequest(server().gatewayUrl(), "stories.get_stories", Value::array(), 2));
    ASSERT_TRUE(server().waitForHeld(loop(), 1));
    EXPECT_FALSE(second->done());
    ASSERT_TRUE(server().release().ok());
    ASSERT_TRUE(loop().runUntil([&] { return second->done(); }, 10));
    const auto reply = GatewayClient::decode(*second);
    EXPECT_EQ(GatewayClient::classify(reply), "reply");
    EXPECT_EQ(reply.root()["dataVO"].className(), "StoriesVO");
    auto held = server().heldCount();
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(*held, 0u);

    // Nothing is saved up: a release with nothing held lets no later request through.
    auto none = server().release();
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, 0u);
}

TEST_F(DevServerFaultTests, PathFaultsHitContentAndSpareTheRest)
{
    // The 503 rule is good for one request and its pattern also covers the zh_tw file, so the
    // zh_cn fetch must come first to use it up. The drop rule has no "times" and stays until the
    // faults are cleared.
    addFault({ { "kind", "status" }, { "status", 503 }, { "path", "/cdn/*" }, { "times", 1 } });
    addFault({ { "kind", "drop" }, { "path", "/cdn/xml/zh_tw/text_manager_ui.xml" } });

    EXPECT_EQ(GatewayClient::fetch(UrlRequest(server().url("/cdn/xml/zh_cn/text_manager_ui.xml"))).status(), 503);
    EXPECT_EQ(GatewayClient::fetch(UrlRequest(server().url("/cdn/xml/zh_cn/text_manager_ui.xml"))).status(), 200);
    // Two rounds show that a rule without a count is not used up by its first match.
    for (int i = 0; i < 2; ++i) {
        const HttpOutcome dropped
            = GatewayClient::fetch(UrlRequest(server().url("/cdn/xml/zh_tw/text_manager_ui.xml")));
        ASSERT_TRUE(dropped.failure.has_value());
        EXPECT_EQ(dropped.failure->kind, UrlError::Kind::ConnectionLost);
        EXPECT_FALSE(dropped.response.has_value());
    }
    EXPECT_EQ(GatewayClient::classify(call("user.getVO")), "reply");

    ASSERT_TRUE(server().clearFaults().ok());
    EXPECT_EQ(GatewayClient::fetch(UrlRequest(server().url("/cdn/xml/zh_tw/text_manager_ui.xml"))).status(), 200);
}

TEST_F(DevServerFaultTests, AnsweringFaultsLeaveThePurchaseUndoneDamagingOnesDoNot)
{
    const Value buy = Value::array({ "1", "1001", "1", "0", "0", "store", "" }); // 150 silver
    addFault({ { "kind", "errorVO" }, { "command", "shop.buyItems" }, { "times", 1 } });
    EXPECT_EQ(GatewayClient::classify(call("shop.buyItems", buy)), "error 500 notify");
    addFault({ { "kind", "drop" }, { "command", "shop.buyItems" }, { "times", 1 } });
    EXPECT_EQ(GatewayClient::classify(call("shop.buyItems", buy)), "connection lost");
    // One reading covers both attempts: a single purchase gone through would have left 4850, two
    // would have left 4700.
    EXPECT_EQ(call("user.getVO").root()["payload"]["user"]["ingame_cash"].asString(), "5000");

    // The server did the work; only the answer was lost on the way.
    addFault({ { "kind", "status" }, { "status", 502 }, { "command", "shop.buyItems" }, { "times", 1 } });
    EXPECT_EQ(GatewayClient::classify(call("shop.buyItems", buy)), "status 502");
    EXPECT_EQ(call("user.getVO").root()["payload"]["user"]["ingame_cash"].asString(), "4850");
}

TEST_F(DevServerFaultTests, RefusesBadRulesAndListsGoodOnes)
{
    // Neither refused rule names a command or path, so if one had been kept it could strike the
    // user.getVO call below. The accepted rule leaves out the status number, which is optional.
    EXPECT_FALSE(server().addFault({ { "kind", "explode" } }).ok());
    EXPECT_FALSE(server().addFault({ { "kind", "status" }, { "status", 42 } }).ok());
    EXPECT_TRUE(server().addFault({ { "kind", "status" }, { "command", "a.b" } }).ok());
    // The refused rules left nothing behind: only "a.b" fails.
    EXPECT_EQ(GatewayClient::classify(call("user.getVO")), "reply");
}

class CommandLineFaultTests : public DevServerFixture {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.extraArguments
            = { "--fault", R"({"kind": "errorVO", "code": 906, "command": "bootstrap.load", "times": 1})" };
        return options;
    }
};

TEST_F(CommandLineFaultTests, FaultsGivenAtStartApply)
{
    const std::string address = server().gatewayUrl();
    // The rule gives no action, and the client sees "notify".
    EXPECT_EQ(GatewayClient::classify(GatewayClient::call(address, "bootstrap.load")), "error 906 notify");
    EXPECT_EQ(GatewayClient::classify(GatewayClient::call(address, "bootstrap.load")), "reply");
}

TEST(DevServerProcessTests, StopsCleanlyWithARequestStillHeld)
{
    // Declared first so that it is destroyed last, after the pending request and the server.
    ScopedManualRunLoop manual;
    DevServerProcess server;
    ASSERT_TRUE(server.start().ok()) << server.serverOutput();
    ASSERT_TRUE(server.addFault({ { "kind", "hold" } }).ok());
    auto pending
        = GatewayClient::start(GatewayClient::amfRequest(server.gatewayUrl(), "user.getVO", Value::array(), 1));
    ASSERT_TRUE(server.waitForHeld(manual.loop(), 1));
    server.stop();
    EXPECT_EQ(server.exitStatus(), 0) << server.serverOutput();
    // Stopping the server must also end the client's request; it may fail in whatever way, as long
    // as it is not taken for a normal reply.
    ASSERT_TRUE(manual.loop().runUntil([&] { return pending->done(); }, 10));
    EXPECT_FALSE(GatewayClient::classify(GatewayClient::decode(*pending)) == "reply");
}

} // namespace
} // namespace tessaly::test
