/*
 * Runs the local server inside the test process and talks to it over its own base URL. The tests
 * take their settings from settings(), which lists a temporary overlay folder ahead of the demo
 * content and logs into the same temporary folder, and some adjust them before building a
 * DevServer. They cover the request log, the layering of the environment, the body limit, damaged
 * remoting packets and a port conflict.
 */
#include "DevServer.h"
#include "GatewayClient.h"
#include "TempFolder.h"
#include "amf/RemotingRequest.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"
#include "support/ScopedManualRunLoop.h"

#include <gtest/gtest.h>

#include <random>

namespace tessaly::devserver {
namespace {

using test::GatewayClient;

// The server in this process, on the build's demo content under an overlay of the test's own.
class InProcessDevServerTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before the test body, so the overlay is on disk by the time a server is built
        // on it.
        temp.write("overlay/devserver.json", R"({"environment": {"biAppTag": "overlay_tag", "readLocal": true}})");
    }

    DevServerSettings settings()
    {
        DevServerSettings s;
        s.contentRoots = { temp / "overlay", test::DevServerProcess::demoContentFolder() };
        s.logFile = temp / "requests.jsonl";
        return s;
    }

    // Fixture members outlive the servers local to a test body, so the overlay and the log's
    // folder last as long as any server using them.
    test::TempFolder temp;
    test::ScopedManualRunLoop manual;
};

TEST_F(InProcessDevServerTests, WritesTheRequestLogAsJsonLines)
{
    DevServer server(settings());
    ASSERT_TRUE(server.start().ok());
    EXPECT_EQ(GatewayClient::fetch(UrlRequest(server.baseUrl() + "/cdn/xml/zh_cn/text_manager_ui.xml")).status(), 200);
    EXPECT_EQ(GatewayClient::fetch(UrlRequest(server.baseUrl() + "/_control/ping")).status(), 200);
    const auto reply = GatewayClient::call(server.baseUrl() + "/amf", "user.getVO", Value::array({ 1, "two" }));
    EXPECT_EQ(GatewayClient::classify(reply), "reply");
    // The file is read after the stop, once the server has no more requests to log.
    server.stop();

    auto text = readTextFile(temp / "requests.jsonl");
    ASSERT_TRUE(text.ok());
    std::vector<nlohmann::json> lines;
    // Splitting after the last line's end leaves an empty piece, which the JSON parser would
    // reject with an exception.
    for (const std::string& line : split(*text, "\n"))
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line));
    // Control requests stay out of the log.
    ASSERT_EQ(lines.size(), 2u);
    // Three requests were sent with the ping in the middle, yet the numbers run 1 and 2: a control
    // request doesn't use up a sequence number either.
    EXPECT_EQ(lines[0]["seq"], 1);
    EXPECT_EQ(lines[0]["path"], "/cdn/xml/zh_cn/text_manager_ui.xml");
    EXPECT_EQ(lines[1]["seq"], 2);
    EXPECT_EQ(lines[1]["command"], "user.getVO");
    EXPECT_EQ(lines[1]["arguments"], nlohmann::json::parse(R"([1, "two"])"));
    // The entries in memory can still be read after the server has stopped, and match the file in
    // number.
    EXPECT_EQ(server.requestLog().entries().size(), 2u);
}

TEST_F(InProcessDevServerTests, TheEnvironmentTakesTheContentsSettingsThenTheCommandLine)
{
    DevServerSettings s = settings();
    s.environment = { { "biLangCode", "zh_TW" } };
    DevServer server(std::move(s));
    ASSERT_TRUE(server.start().ok());
    const Value environment = server.environment();
    // Each value shows its layer: biAppTag and readLocal are set in the overlay, biLangCode
    // through the settings, and biLogThreshold by neither, so it comes from beneath both.
    EXPECT_EQ(environment["biAppTag"].asString(), "overlay_tag");
    EXPECT_EQ(environment["biLangCode"].asString(), "zh_TW");
    EXPECT_EQ(environment["biLogThreshold"].asString(), "2");
    EXPECT_TRUE(environment["readLocal"].asBool());
    EXPECT_EQ(environment["gatewayURL"].asString(), server.baseUrl() + "/gateway");
}

TEST_F(InProcessDevServerTests, RefusesOversizedBodies)
{
    DevServerSettings s = settings();
    s.maxBodyBytes = 1024;
    DevServer server(std::move(s));
    ASSERT_TRUE(server.start().ok());
    UrlRequest big(server.baseUrl() + "/amf", "POST");
    big.setHeader("Content-Type", "application/x-amf");
    // The body is four times the limit and no valid packet, so a 413 shows that its size decides
    // the answer before its content does.
    big.body.assign(4096, 0x11);
    EXPECT_EQ(GatewayClient::fetch(big).status(), 413);
    EXPECT_EQ(GatewayClient::classify(GatewayClient::call(server.baseUrl() + "/amf", "user.getVO")), "reply");
}

TEST_F(InProcessDevServerTests, MalformedRemotingBodiesAreAnsweredNeverFatal)
{
    DevServer server(settings());
    ASSERT_TRUE(server.start().ok());
    // Strings, a nested dictionary, an array, a fraction and a header are packed together so that
    // the cuts and changed bytes below also land inside nested values.
    RemotingRequest request("shop.buyItems",
        Value::array(
            { "1", "1001", "1", "0", "0", "store", "", Value(Dictionary { { "deep", Value::array({ 1.5 }) } }) }));
    request.setHeader("gameVersion", "-1");
    auto valid = request.encode(3);
    ASSERT_TRUE(valid.ok());

    std::vector<std::vector<std::uint8_t>> bodies;
    // Every cut of a valid packet, and the packet with single bytes changed.
    for (std::size_t length = 0; length < valid->size(); ++length)
        bodies.emplace_back(valid->begin(), valid->begin() + static_cast<std::ptrdiff_t>(length));
    // The fixed seed gives the same 200 variants on every run, so a failure can be repeated.
    std::mt19937 random(4);
    for (int i = 0; i < 200; ++i) {
        std::vector<std::uint8_t> changed = *valid;
        changed[random() % changed.size()] = static_cast<std::uint8_t>(random());
        bodies.push_back(std::move(changed));
    }
    for (const auto& body : bodies) {
        UrlRequest post(server.baseUrl() + "/amf", "POST");
        post.setHeader("Content-Type", "application/x-amf");
        post.body = body;
        const int status = GatewayClient::fetch(post).status();
        // A changed byte may equal the old one or fall inside a string, leaving a packet that
        // still decodes, so 200 is as acceptable as 400. The cuts start at length 0, which also
        // sends an empty body.
        EXPECT_TRUE(status == 200 || status == 400) << status;
    }
    EXPECT_EQ(GatewayClient::classify(GatewayClient::call(server.baseUrl() + "/amf", "user.getVO")), "reply");
}

TEST_F(InProcessDevServerTests, RefusesAPortInUse)
{
    DevServer first(settings());
    ASSERT_TRUE(first.start().ok());
    DevServerSettings s = settings();
    // The port is known only once the first server has started, and that server stays in scope to
    // hold it while the second tries to start.
    s.port = first.port();
    DevServer second(std::move(s));
    EXPECT_FALSE(second.start().ok());
}

} // namespace
} // namespace tessaly::devserver
