// The local server against clients that cost it more than they send: chunked bodies past the
// limit, peers that trickle their request head, and requests that would swell its log.

#include "DevServer.h"
#include "GatewayClient.h"
#include "RawConnection.h"
#include "RequestHead.h"
#include "TempFolder.h"
#include "amf/RemotingRequest.h"
#include "support/DevServerFixture.h"
#include "support/ScopedManualRunLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>

namespace tessaly::devserver {
namespace {

using test::GatewayClient;
using Json = nlohmann::json;

std::string chunk(const std::string& data)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

class HostileClientTests : public ::testing::Test {
protected:
    DevServerSettings settings()
    {
        DevServerSettings s;
        s.contentRoots = { test::DevServerProcess::demoContentFolder() };
        s.maxBodyBytes = 1024;
        s.clock = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_now.load())); };
        return s;
    }
    void advance(std::chrono::milliseconds by) { m_now += by.count(); }

    test::ScopedManualRunLoop manual;
    std::atomic<std::int64_t> m_now { 1'000'000 };
};

struct ChunkedCase {
    const char* name;
    const char* method;
    const char* path;
    std::size_t bodyBytes;
    int status;
};

void PrintTo(const ChunkedCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChunkedBodies : public HostileClientTests, public testing::WithParamInterface<ChunkedCase> { };

// The body is sent in 512-byte chunks and never ended: past the limit the server answers at once,
// reading no further; within it, the server waits for the end.
TEST_P(ChunkedBodies, PastTheLimitAreRefusedWithoutReadingOn)
{
    const ChunkedCase& c = GetParam();
    DevServer server(settings());
    ASSERT_TRUE(server.start().ok());
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    std::string request = std::string(c.method) + " " + c.path
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t sent = 0; sent < c.bodyBytes; sent += 512)
        request += chunk(std::string(512, 'x'));
    ASSERT_TRUE(connection.send(request));
    if (c.status == 400) {
        ASSERT_TRUE(connection.send("0\r\n\r\n"));
    }
    const std::string response = connection.receiveAnswer();
    EXPECT_EQ(statusOf(response), c.status) << response.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkedBodies,
    testing::Values(ChunkedCase { "GatewayOverTheLimit", "POST", "/amf", 12 * 1024, 413 },
        ChunkedCase { "GatewayJustOverTheLimit", "POST", "/amf", 1536, 413 },
        ChunkedCase { "GatewayWithinTheLimit", "POST", "/amf", 1024, 400 },
        ChunkedCase { "PartnerFeedOverTheLimit", "POST", "/itslBI/login", 4096, 413 },
        ChunkedCase { "ControlOverTheLimit", "POST", "/_control/fault", 4096, 413 },
        ChunkedCase { "UnknownPutOverTheLimit", "PUT", "/nowhere", 4096, 413 },
        // A delete's chunked body is never read at all.
        ChunkedCase { "UnknownDeleteBodyIsNotRead", "DELETE", "/nowhere", 4096, 404 }),
    [](const testing::TestParamInfo<ChunkedCase>& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::string request;
    int status;
    // The answer comes from the head's check (logged as refused), not from a route.
    bool refusedByHead;
};

void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string form(const std::string& path, const std::string& body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string get(const std::string& target, const std::string& headers = "Host: 127.0.0.1\r\n")
{
    return "GET " + target + " HTTP/1.1\r\n" + headers + "\r\n";
}

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += piece;
    return all;
}

std::vector<MalformedCase> malformedCases()
{
    const std::size_t pathLimit = RequestHeadLimits {}.pathBytes;
    return {
        // The library's route patterns recurse once per character of the path: these ended the
        // server's worker (and the server with it) on a stack overflow.
        { "FiveThousandPercents", get("/cdn/" + std::string(5000, '%')), 414, true },
        { "PathOfSixThousandBytes", get("/cdn/" + std::string(6000, 'a')), 414, true },
        { "FormToALongPath", form("/fb/" + std::string(6000, 'a'), "a=%%%&b=1"), 414, true },
        { "PathOneByteOverItsLimit", get("/cdn/" + std::string(pathLimit - 4, 'a')), 414, true },
        // At the limit every pattern that spans the path still matches.
        { "ContentPathAtItsLimit", get("/cdn/" + std::string(pathLimit - 5, 'a')), 404, false },
        { "FacebookPathAtItsLimit", form("/fb/" + std::string(pathLimit - 4, 'a'), "a=1"), 400, false },
        { "PartnerFeedPathAtItsLimit", form("/itslBI/" + std::string(pathLimit - 8, 'a'), "a=1"), 200, false },
        { "UnknownPostAtItsLimit", form("/" + std::string(pathLimit - 1, 'a'), "a=1"), 404, false },
        { "DeepPercentEscapes", get("/cdn/" + repeated("%25", (pathLimit - 5) / 3)), 404, false },
        { "DeepPercentEscapesPastTheLimit", get("/cdn/" + repeated("%25", 2000)), 414, true },
        { "LonePercent", get("/cdn/a%zz"), 400, true },
        { "HugeRequestLine", get("/environment.plist?q=" + std::string(100'000, 'q')), 414, true },
        { "ControlCharacterInThePath",
            get("/cdn/a\x01"
                "b"),
            400, true },
        { "DeleteCharacterInTheQuery", get("/gateway?mb_sig_user=a\x7f"), 400, true },
        { "NulInAHeader", get("/environment.plist", std::string("X-A: a\0b\r\n", 10)), 400, true },
        { "ByteOutsideAsciiInThePath", get("/cdn/\xc3\xa9"), 400, true },
        // A query may carry text a client left unescaped.
        { "UnescapedTextInTheQuery", get("/environment.plist?name=\xe8\x8a\xb1"), 200, false },
        { "ManyHeaders", get("/environment.plist", repeated("X-A: b\r\n", 100)), 400, true },
        { "HugeHeader", get("/environment.plist", "X-A: " + std::string(20'000, 'h') + "\r\n"), 400, true },
        { "HeadPastItsBytes", get("/environment.plist", repeated("X-A: " + std::string(8000, 'h') + "\r\n", 8)), 400,
            true },
        { "FoldedHeader", get("/environment.plist", "X-A: a\r\n b\r\n"), 400, true },
        { "HeaderWithoutColon", get("/environment.plist", "X-A b\r\n"), 400, true },
        { "BareLineFeeds", "GET /environment.plist HTTP/1.1\nHost: 127.0.0.1\n\n", 400, true },
        { "NoVersion", "GET /environment.plist\r\n\r\n", 400, true },
        { "UnknownVersion", "GET /environment.plist HTTP/9.9\r\n\r\n", 400, true },
        { "LowercaseMethod", "get /environment.plist HTTP/1.1\r\n\r\n", 400, true },
        { "TargetNotAPath", "GET environment.plist HTTP/1.1\r\n\r\n", 400, true },
        { "TwoSpaces", "GET  /environment.plist HTTP/1.1\r\n\r\n", 400, true },
        { "BinaryGarbage", std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 15), 400, true },
        { "BigForm", form("/fb/oauth/access_token", repeated("a=%%%&b=%2525&", 20'000)), 400, false },
    };
}

class MalformedRequests : public testing::TestWithParam<MalformedCase> {
protected:
    static void SetUpTestSuite()
    {
        s_server = new test::DevServerProcess();
        if (!s_server->start())
            FAIL() << "the local server did not start: " << s_server->serverOutput();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    static test::DevServerProcess* s_server;
};

test::DevServerProcess* MalformedRequests::s_server = nullptr;

// The real server (its workers on their own small stacks) gets each request on a connection of its
// own: each is answered, a refused head is logged with its reason, and the server serves on.
TEST_P(MalformedRequests, AreAnsweredAndTheServerServesOn)
{
    const MalformedCase& c = GetParam();
    test::DevServerProcess& server = *s_server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(server.clearLog());
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    connection.send(c.request); // a refusal may close the connection before all of it is sent
    const std::string response = connection.receiveAnswer();
    EXPECT_EQ(statusOf(response), c.status) << response.substr(0, 300);

    ASSERT_TRUE(server.controlGet("/_control/ping")) << server.serverOutput();
    const auto log = server.requestLog();
    ASSERT_TRUE(log);
    const auto refused = std::find_if(log->begin(), log->end(), [](const Json& e) { return e.contains("refused"); });
    if (c.refusedByHead) {
        ASSERT_NE(refused, log->end()) << "no refusal in the log";
        EXPECT_EQ((*refused)["status"], c.status);
        EXPECT_NE(response.find((*refused)["refused"].get<std::string>()), std::string::npos)
            << "the answer names the reason the log keeps";
    } else {
        EXPECT_EQ(refused, log->end());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedRequests, testing::ValuesIn(malformedCases()),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// The head's checks one by one: a line past its bound is refused before its end arrives, bytes
// after the head are kept for the body, and a head fed a byte at a time is judged alike.
TEST(RequestHeadScannerTests, JudgesLinesAsTheyArrive)
{
    RequestHeadLimits limits;
    limits.requestLineBytes = 32;
    limits.pathBytes = 16;
    limits.headerLineBytes = 16;
    limits.headerCount = 2;
    limits.headBytes = 64;
    RequestHeadScanner early(limits);
    EXPECT_EQ(early.feed("GET /" + std::string(40, 'a')), RequestHeadScanner::State::Refused);
    EXPECT_EQ(early.refusal().status, 414);

    const std::string head = "POST /amf?x=1 HTTP/1.1\r\nHost: a\r\nX-B: c\r\n\r\nBODY";
    RequestHeadScanner whole(limits);
    EXPECT_EQ(whole.feed(head), RequestHeadScanner::State::Complete);
    EXPECT_EQ(whole.bytes(), head);
    RequestHeadScanner trickled(limits);
    for (char c : head.substr(0, head.size() - 4))
        trickled.feed(std::string_view(&c, 1));
    EXPECT_EQ(trickled.state(), RequestHeadScanner::State::Complete);

    RequestHeadScanner crowded(limits);
    EXPECT_EQ(crowded.feed("GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\n"), RequestHeadScanner::State::Refused);
    EXPECT_EQ(crowded.refusal().reason, "the request has more than 2 header lines");
}

TEST_F(HostileClientTests, AChunkedRemotingCallWithinTheLimitIsAnswered)
{
    DevServerSettings s = settings();
    s.maxBodyBytes = 4096;
    DevServer server(std::move(s));
    ASSERT_TRUE(server.start().ok());
    auto packet = RemotingRequest("user.getVO", Value::array({ 1 })).encode(1);
    ASSERT_TRUE(packet.ok());
    const std::string body(packet->begin(), packet->end());
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.send("POST /amf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n"
        + chunk(body.substr(0, body.size() / 2)) + chunk(body.substr(body.size() / 2)) + "0\r\n\r\n"));
    const std::string response = connection.receiveAnswer();
    EXPECT_EQ(statusOf(response), 200) << response.substr(0, 200);
    EXPECT_NE(response.find("application/x-amf"), std::string::npos);
}

// Every worker held by a peer that is slow: the guard closes those that never finish their head
// once the deadline has passed on its clock, and the next client is answered. A peer closed by the
// guard sees the connection end without a byte (one that timed out reading would get a 400); a
// peer that sent its head is left to the body's own deadline.
TEST_F(HostileClientTests, PeersTricklingTheirHeadAreClosedAndOthersAnswered)
{
    DevServerSettings s = settings();
    s.ioTimeoutSeconds = 30; // far beyond the test's real time, so only the guard's clock counts
    DevServer server(std::move(s));
    ASSERT_TRUE(server.start().ok());
    RawConnection slowBody(server.port());
    ASSERT_TRUE(slowBody.send("POST /amf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\n"
                              "Content-Length: 10\r\n\r\n12345"));
    std::vector<std::unique_ptr<RawConnection>> slowHeads;
    for (std::size_t i = 1; i < DevServer::kThreads; ++i) {
        slowHeads.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(slowHeads.back()->connected());
        ASSERT_TRUE(slowHeads.back()->send("GET /_control/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    SlowPeerGuard& guard = server.slowPeerGuard();
    for (int i = 0; i < 1'000'000 && (guard.tracked() < DevServer::kThreads || guard.headsArrived() < 1); ++i) {
        guard.sweep();
        std::this_thread::yield();
    }
    ASSERT_EQ(guard.tracked(), DevServer::kThreads);
    ASSERT_EQ(guard.headsArrived(), 1u);
    EXPECT_EQ(guard.sweep(), 0u) << "nothing is closed before the deadline";
    for (auto& connection : slowHeads)
        ASSERT_TRUE(connection->send("X-Trickle: 1\r\n"));

    advance(std::chrono::seconds(31));
    guard.sweep();
    for (auto& connection : slowHeads)
        EXPECT_EQ(connection->receiveAll(), "");
    ASSERT_TRUE(slowBody.send("67890"));
    EXPECT_EQ(statusOf(slowBody.receiveAll()), 408);
    EXPECT_EQ(GatewayClient::fetch(UrlRequest(server.baseUrl() + "/_control/ping")).status(), 200);
}

TEST_F(HostileClientTests, TheLogMasksIdentifiersAndSignatures)
{
    DevServer server(settings());
    ASSERT_TRUE(server.start().ok());
    const std::string query = "?mb_sig_user=u-1&device_id=d-1&mb_sig_nonce=abc&locale=zh_cn/&tz=8";
    ASSERT_EQ(GatewayClient::classify(GatewayClient::call(server.baseUrl() + "/amf" + query, "user.getVO")), "reply");
    const auto lines = GatewayClient::fetch(UrlRequest(server.baseUrl() + "/_control/log")).text();
    EXPECT_EQ(lines.find("u-1"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("d-1"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("abc"), std::string::npos) << lines;
    const Json entry = Json::parse(lines.substr(0, lines.find('\n')));
    EXPECT_EQ(entry["query"]["mb_sig_user"], "***");
    EXPECT_EQ(entry["query"]["device_id"], "***");
    EXPECT_EQ(entry["query"]["mb_sig_nonce"], "***");
    EXPECT_EQ(entry["query"]["locale"], "zh_cn/");
    EXPECT_EQ(entry["query"]["tz"], "8");
}

// The log by itself: bounded by bytes (the oldest go first, the newest stays), masked in memory
// and in its file, and empty after clearing.
TEST(RequestLogBounds, KeepsWithinItsBytesOldestFirst)
{
    // The bound and the entries at a thousandth of a hostile client's sizes: what is kept depends
    // only on their ratio, and writing 36 MB of lines was all this case cost.
    constexpr std::size_t kMaxBytes = 4 << 10;
    RequestLog log(1000, kMaxBytes);
    const std::string big(900, 'v');
    for (int i = 0; i < 40; ++i) {
        RequestLog::Entry entry;
        entry["arguments"] = big;
        log.append(std::move(entry));
        EXPECT_LE(log.bytes(), kMaxBytes);
    }
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.front()["seq"], 37);
    EXPECT_EQ(entries.back()["seq"], 40);
    EXPECT_LE(log.linesAfter(0).size(), kMaxBytes);

    // One entry larger than the whole bound is still kept, alone.
    RequestLog::Entry huge;
    huge["arguments"] = std::string(kMaxBytes + 1, 'h');
    log.append(std::move(huge));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries().front()["seq"], 41);

    log.clear();
    EXPECT_EQ(log.bytes(), 0u);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(log.linesAfter(0), "");
}

TEST(RequestLogBounds, MasksParametersInMemoryAndInTheFile)
{
    test::TempFolder temp;
    RequestLog log;
    ASSERT_TRUE(log.openFile(temp / "log.jsonl").ok());
    RequestLog::Entry entry;
    entry["query"] = Json { { "device_id", "d-1" }, { "mb_sig_user", Json::array({ "u-1", "u-2" }) },
        { "mb_sig_nonce", "n-1" }, { "tz", "8" } };
    entry["form"] = Json { { "device_id", "d-2" }, { "level", "3" } };
    log.append(std::move(entry));

    std::ifstream file(temp / "log.jsonl");
    std::string written;
    std::getline(file, written);
    for (const std::string& text : { log.linesAfter(0), written }) {
        for (const char* secret : { "d-1", "d-2", "u-1", "u-2", "n-1" })
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
        const Json line = Json::parse(text.substr(0, text.find('\n')));
        EXPECT_EQ(line["query"]["mb_sig_user"], Json::array({ "***", "***" }));
        EXPECT_EQ(line["query"]["tz"], "8");
        EXPECT_EQ(line["form"]["level"], "3");
    }
}

} // namespace
} // namespace tessaly::devserver
