// The local server's HTTP front against peers that cost it more than they send: Range headers
// that ended the server or multiplied its answer, bodies dripped on any method, crowds of idle
// connections, and a request that waits for a worker while the slow-peer guard sweeps.

#include "DevServer.h"
#include "HttpFront.h"
#include "RawConnection.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tessaly::devserver {
namespace {

using Json = nlohmann::json;

std::string answerBody(const std::string& response)
{
    const auto end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

std::string piecesOf(const std::string& piece, std::size_t times)
{
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += piece;
    return all;
}

// Crowd tests hold both ends of many connections in this process.
void raiseDescriptorLimit()
{
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

class FrontOfTheRealServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        raiseDescriptorLimit();
        s_server = new test::DevServerProcess();
        if (!s_server->start())
            FAIL() << "the local server did not start: " << s_server->serverOutput();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    std::string exchange(const std::string& request)
    {
        RawConnection peer(s_server->port());
        EXPECT_TRUE(peer.connected());
        peer.send(request); // a refusal may close the connection before all of it is sent
        return peer.receiveAnswer();
    }
    static test::DevServerProcess* s_server;
};

test::DevServerProcess* FrontOfTheRealServer::s_server = nullptr;

constexpr const char* kMusic = "/cdn/Sounds/scene_background_music.mp3";

struct RangeCase {
    const char* name;
    std::string range;
    int status;
    // 206: the first byte and the count served.
    std::size_t first = 0;
    std::size_t count = 0;
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class RangeHeaders : public FrontOfTheRealServer, public testing::WithParamInterface<RangeCase> { };

// Each Range header on the demo music: the server answers it (in part, whole or refused), never
// more than the file once, and serves on.
TEST_P(RangeHeaders, AreAnsweredWithinTheFileAndTheServerServesOn)
{
    const RangeCase& c = GetParam();
    const std::string plain = "GET " + std::string(kMusic) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string whole = answerBody(exchange(plain + "\r\n"));
    ASSERT_GT(whole.size(), 10'000u);

    const std::string request = plain + "Range: " + c.range + "\r\n\r\n";
    const std::string response = exchange(request);
    ASSERT_EQ(statusOf(response), c.status) << response.substr(0, 300) << "\n" << s_server->serverOutput();
    const std::string body = answerBody(response);
    if (c.status == 206)
        EXPECT_EQ(body, whole.substr(c.first, c.count));
    else if (c.status == 200)
        EXPECT_EQ(body, whole);
    else
        EXPECT_LT(body.size(), 200u) << "a refusal is a line of text";
    EXPECT_TRUE(s_server->controlGet("/_control/ping")) << s_server->serverOutput();
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeHeaders,
    testing::Values(
        // These ended the server on a stack overflow in the old front's Range parse.
        RangeCase { "FourteenHundredRanges", "bytes=" + piecesOf("0-,", 1464), 416 },
        RangeCase { "EightThousandDigits", "bytes=" + std::string(8000, '9') + "-", 416 },
        RangeCase { "SpacedRanges", "bytes=" + piecesOf("0-, ", 1200), 416 },
        // A thousand times the file for a 3 KB request.
        RangeCase { "AThousandWholeFiles", "bytes=" + piecesOf("0-,", 1000), 416 },
        RangeCase { "OverlappingRanges", "bytes=0-10,5-20", 416 },
        RangeCase { "RangesAddingUpPastTheFile", "bytes=0-,1-", 416 },
        RangeCase { "StartPastTheEnd", "bytes=99999999-", 416 }, RangeCase { "NothingAtTheEnd", "bytes=-0", 416 },
        RangeCase { "OneRange", "bytes=100-199", 206, 100, 100 },
        RangeCase { "AnotherUnitIsAnsweredWhole", "items=0-1", 200 },
        RangeCase { "AnEndBeforeItsStartIsAnsweredWhole", "bytes=9-1", 200 }),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// The cases that name their bytes relative to the end, resolved against the file.
TEST_F(FrontOfTheRealServer, RangesRelativeToTheEndServeTheEnd)
{
    const std::string plain = "GET " + std::string(kMusic) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string whole = answerBody(exchange(plain + "\r\n"));
    EXPECT_EQ(answerBody(exchange(plain + "Range: bytes=0-\r\n\r\n")), whole);
    const std::string last = exchange(plain + "Range: bytes=-10\r\n\r\n");
    EXPECT_EQ(answerBody(last), whole.substr(whole.size() - 10));
    EXPECT_NE(last.find("Content-Range: bytes " + std::to_string(whole.size() - 10) + "-"
                  + std::to_string(whole.size() - 1) + "/" + std::to_string(whole.size())),
        std::string::npos)
        << last.substr(0, 300);
}

// A body on a method that takes none is never read: the answer comes from the head at once,
// whatever the body announces, and a route of its own refuses it. A hundred PATCH drips hold
// nothing: the next request is answered.
TEST_F(FrontOfTheRealServer, BodiesOfMethodsThatTakeNoneAreNotRead)
{
    struct Case {
        std::string head;
        int status;
    };
    const Case cases[] = {
        { "PATCH /amf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000\r\n\r\nx", 404 },
        { "GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000\r\n\r\nx", 400 },
        { "GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx", 400 },
        { "DELETE /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000\r\n\r\nx", 404 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusOf(exchange(c.head)), c.status) << c.head.substr(0, 40);

    std::vector<std::unique_ptr<RawConnection>> drips;
    for (int i = 0; i < 100; ++i) {
        drips.push_back(std::make_unique<RawConnection>(s_server->port()));
        ASSERT_TRUE(drips.back()->send("PATCH /amf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000\r\n\r\nx"));
    }
    EXPECT_EQ(statusOf(exchange("GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")), 200);
    for (auto& drip : drips)
        EXPECT_EQ(statusOf(drip->receiveAll()), 404);
}

// A body refused unread is still taken off the connection as it comes, and the connection stays
// open after the answer until the body is whole (or its time is up): a peer dripping one keeps
// its connection rather than being answered anew, and reopening, many times a second.
TEST_F(FrontOfTheRealServer, ARefusedBodyKeepsItsConnectionUntilItIsWhole)
{
    struct Case {
        std::string head;
        int status;
    };
    const Case cases[] = {
        { "PATCH /amf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n12345", 404 },
        { "GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n12345", 400 },
    };
    for (const Case& c : cases) {
        RawConnection peer(s_server->port());
        ASSERT_TRUE(peer.send(c.head));
        EXPECT_EQ(statusOf(peer.receiveAnswer()), c.status) << c.head.substr(0, 40);
        EXPECT_FALSE(peer.closedByServer()) << c.head.substr(0, 40);
        ASSERT_TRUE(peer.send("67890"));
        EXPECT_EQ(peer.receiveAll(), "") << c.head.substr(0, 40);
    }
}

// Two thousand connections that send nothing take no worker: a request sent among them is
// answered at once, long before any of them is closed.
TEST_F(FrontOfTheRealServer, IdleConnectionsKeepNoRequestWaiting)
{
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 2000; ++i) {
        idle.push_back(std::make_unique<RawConnection>(s_server->port()));
        ASSERT_TRUE(idle.back()->connected()) << i;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statusOf(exchange("GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")), 200);
}

class FrontInProcess : public ::testing::Test {
protected:
    DevServerSettings settings()
    {
        DevServerSettings s;
        s.contentRoots = { test::DevServerProcess::demoContentFolder() };
        s.maxBodyBytes = 1024;
        s.ioTimeoutSeconds = 30; // far beyond the test's real time, so only the manual clock counts
        s.clock = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_now.load())); };
        return s;
    }
    void advance(std::chrono::milliseconds by) { m_now += by.count(); }
    std::atomic<std::int64_t> m_now { 1'000'000 };
};

// Whatever the method that takes a body, a body still arriving when its deadline has passed is
// refused (408) at its next byte.
TEST_F(FrontInProcess, SlowBodiesAreCutAtTheirDeadlineWhateverTheMethod)
{
    DevServer server(settings());
    ASSERT_TRUE(server.start().ok());
    const char* heads[] = { "POST /amf", "PUT /nowhere", "POST /_control/fault", "POST /store/pay", "POST /fb/me" };
    std::vector<std::unique_ptr<RawConnection>> peers;
    for (const char* head : heads) {
        peers.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(
            peers.back()->send(std::string(head) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n12345"));
    }
    // Every head is in before the clock moves.
    for (int i = 0; i < 1'000'000 && server.slowPeerGuard().headsArrived() < std::size(heads); ++i)
        std::this_thread::yield();
    advance(std::chrono::seconds(31));
    for (std::size_t i = 0; i < peers.size(); ++i) {
        ASSERT_TRUE(peers[i]->send("67890"));
        EXPECT_EQ(statusOf(peers[i]->receiveAll()), 408) << heads[i];
    }
}

// Every worker busy: a request whose head arrived whole waits for one, and the slow-peer guard,
// however far its clock runs meanwhile, leaves it to be answered.
TEST_F(FrontInProcess, ARequestWaitingForAWorkerIsNeverCutByTheGuard)
{
    DevServer server(settings());
    ASSERT_TRUE(server.start().ok());
    FaultRule slow;
    slow.path = "/bi/track";
    slow.delayMs = 1500;
    slow.times = static_cast<int>(DevServer::kThreads);
    server.faults().add(slow);
    std::vector<std::unique_ptr<RawConnection>> busy;
    for (std::size_t i = 0; i < DevServer::kThreads; ++i) {
        busy.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(busy.back()->send("GET /bi/track HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    }
    RawConnection waiting(server.port());
    ASSERT_TRUE(waiting.send("GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    SlowPeerGuard& guard = server.slowPeerGuard();
    for (int i = 0; i < 1'000'000 && (guard.headsArrived() < DevServer::kThreads + 1); ++i) {
        guard.sweep();
        std::this_thread::yield();
    }
    ASSERT_EQ(guard.headsArrived(), DevServer::kThreads + 1);
    advance(std::chrono::seconds(31));
    EXPECT_EQ(guard.sweep(), 0u);
    EXPECT_EQ(statusOf(waiting.receiveAnswer()), 200);
    for (auto& peer : busy)
        EXPECT_EQ(statusOf(peer->receiveAnswer()), 200);
}

// Every request is answered: a transfer coding the server cannot read 501, an HTTP/1.1 head
// without a Host 400, and the connection then ends; the server serves on.
TEST_F(FrontOfTheRealServer, EveryFramingIsAnswered)
{
    struct Case {
        std::string head;
        int status;
    };
    const std::string post = "POST /amf HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const Case cases[] = {
        { post + "Transfer-Encoding: identity\r\nContent-Length: 5\r\n\r\n12345", 501 },
        { post + "Transfer-Encoding: gzip\r\n\r\n5\r\n12345\r\n0\r\n\r\n", 501 },
        { post + "Transfer-Encoding: xchunked\r\n\r\n5\r\n12345\r\n0\r\n\r\n", 501 },
        { post + "Transfer-Encoding: chunked, identity\r\n\r\n5\r\n12345\r\n0\r\n\r\n", 501 },
        { post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n12345\r\n0\r\n\r\n", 501 },
        { "GET /environment.plist HTTP/1.1\r\n\r\n", 400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head.substr(0, 90));
        const std::string answer = exchange(c.head);
        EXPECT_EQ(statusOf(answer), c.status) << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    }
    EXPECT_EQ(statusOf(exchange("GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")), 200);
}

// Waits (a bounded spin, no clock of the test's) for what the server's threads do on their own.
template <typename Condition> bool eventually(Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The server has closed this connection and sent nothing more (what it sent before was read).
bool endedByServer(RawConnection& peer)
{
    return peer.receiveAll().empty();
}

constexpr const char* kDrip = "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000\r\n\r\n12345";
constexpr const char* kPing = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// A front whose table of connections is small enough to fill (32 places, a place made for a
// newcomer past 30), on the manual clock, with a route that holds its requests until let go.
class FrontTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpFront::Settings settings;
        settings.connections = 32;
        settings.workers = 4;
        settings.ioTimeout = std::chrono::seconds(30);
        settings.clock
            = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_now.load())); };
        m_front = std::make_unique<HttpFront>(settings, nullptr, nullptr);
        m_front->get(
            "/ping", [](const HttpRequest&, HttpResponse& response) { response.setContent("pong", "text/plain"); });
        m_front->post("/echo", [](const HttpRequest& request, HttpResponse& response) {
            response.setContent(request.body, "text/plain");
        });
        m_front->get("/held", [this](const HttpRequest&, HttpResponse& response) {
            std::unique_lock lock(m_mutex);
            m_letGo.wait(lock, [this] { return m_released; });
            response.setContent("held", "text/plain");
        });
        m_port = m_front->listen("127.0.0.1", 0);
        ASSERT_GT(m_port, 0);
        ASSERT_EQ(m_front->servedLimit(), 32u);
    }
    void TearDown() override
    {
        release();
        m_front->stop();
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_letGo.notify_all();
    }
    void advance(std::chrono::milliseconds by) { m_now += by.count(); }
    std::unique_ptr<RawConnection> open(const std::string& request)
    {
        auto peer = std::make_unique<RawConnection>(m_port);
        EXPECT_TRUE(peer->connected());
        EXPECT_TRUE(peer->send(request));
        return peer;
    }

    std::unique_ptr<HttpFront> m_front;
    int m_port = -1;
    std::atomic<std::int64_t> m_now { 1'000'000 };
    std::mutex m_mutex;
    std::condition_variable m_letGo;
    bool m_released = false;
};

// More slow bodies than the table holds: past its bound those that still come wait, unread, for
// a place (and are refused 503 once they have waited as long as a body may take), while a request
// that comes whole takes the place of the oldest body still arriving, which is answered 503 and
// closed.
TEST_F(FrontTable, AWholeRequestTakesTheOldestSlowBodysPlace)
{
    std::vector<std::unique_ptr<RawConnection>> drips;
    for (std::size_t i = 1; i <= 30; ++i) {
        drips.push_back(open(kDrip));
        ASSERT_TRUE(eventually([&] { return m_front->table().bodies == i; })) << i;
    }
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (std::size_t i = 1; i <= 18; ++i) {
        waiting.push_back(open(kDrip));
        ASSERT_TRUE(eventually([&] { return m_front->waitingForAPlace() == i; })) << i;
    }
    EXPECT_EQ(m_front->tableRefused(), 0u);
    EXPECT_EQ(m_front->tableClosed(), 0u);
    for (auto& drip : drips)
        EXPECT_FALSE(drip->closedByServer());

    auto ping = open(kPing);
    EXPECT_EQ(statusOf(ping->receiveAnswer()), 200);
    EXPECT_EQ(statusOf(drips[0]->receiveAll()), 503);
    // The answered ping's connection, kept, is the next to give its place.
    ASSERT_TRUE(eventually([&] { return m_front->table().kept == 1; }));
    auto echo = open("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello");
    const std::string echoed = echo->receiveAnswer();
    EXPECT_EQ(statusOf(echoed), 200);
    EXPECT_EQ(echoed.substr(echoed.size() - 5), "hello");
    EXPECT_TRUE(endedByServer(*ping));
    EXPECT_EQ(m_front->tableClosed(), 2u);
    for (std::size_t i = 1; i < drips.size(); ++i)
        EXPECT_FALSE(drips[i]->closedByServer()) << i;

    // A place freed goes to the longest waiting.
    drips[1].reset();
    ASSERT_TRUE(eventually([&] { return m_front->waitingForAPlace() == 17 && m_front->table().bodies == 29; }));
    advance(std::chrono::seconds(31));
    for (std::size_t i = 1; i < waiting.size(); ++i)
        EXPECT_EQ(statusOf(waiting[i]->receiveAll()), 503) << i;
    EXPECT_FALSE(waiting[0]->closedByServer());
    EXPECT_EQ(m_front->waitingForAPlace(), 0u);
    EXPECT_EQ(m_front->tableRefused(), 17u);
}

// Connections kept for a next request give their places before any body still arriving, the
// longest idle first.
TEST_F(FrontTable, KeptConnectionsGiveTheirPlacesFirst)
{
    std::vector<std::unique_ptr<RawConnection>> drips;
    for (std::size_t i = 1; i <= 20; ++i) {
        drips.push_back(open(kDrip));
        ASSERT_TRUE(eventually([&] { return m_front->table().bodies == i; })) << i;
    }
    std::vector<std::unique_ptr<RawConnection>> kept;
    for (std::size_t i = 1; i <= 10; ++i) {
        kept.push_back(open(kPing));
        ASSERT_EQ(statusOf(kept.back()->receiveAnswer()), 200);
        ASSERT_TRUE(eventually([&] { return m_front->table().kept == i; })) << i;
    }
    auto ping = open(kPing);
    EXPECT_EQ(statusOf(ping->receiveAnswer()), 200);
    EXPECT_EQ(m_front->tableClosed(), 1u);
    EXPECT_TRUE(endedByServer(*kept.front()));
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_FALSE(kept[i]->closedByServer()) << i;
    for (auto& drip : drips)
        EXPECT_FALSE(drip->closedByServer());
}

// Every place held by a request being worked on: nothing is taken from them, and a newcomer past
// the table's bound is answered 503 with the reason; once they are answered the next is served.
TEST_F(FrontTable, RequestsBeingWorkedOnKeepTheirPlaces)
{
    std::vector<std::unique_ptr<RawConnection>> held;
    for (std::size_t i = 1; i <= 32; ++i) {
        held.push_back(open("GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        ASSERT_TRUE(eventually([&] { return m_front->table().working == i; })) << i;
    }
    auto refused = open(kPing);
    const std::string answer = refused->receiveAll();
    EXPECT_EQ(statusOf(answer), 503);
    EXPECT_NE(answer.find("every connection the server takes is in use"), std::string::npos) << answer;
    EXPECT_EQ(m_front->tableClosed(), 0u);
    EXPECT_EQ(m_front->tableRefused(), 1u);

    release();
    for (auto& peer : held)
        EXPECT_EQ(statusOf(peer->receiveAnswer()), 200);
    // Every place is now kept for a next request: the longest idle gives its place.
    ASSERT_TRUE(eventually([&] { return m_front->table().kept == 32; }));
    auto ping = open(kPing);
    EXPECT_EQ(statusOf(ping->receiveAnswer()), 200);
    EXPECT_EQ(m_front->tableClosed(), 1u);
    EXPECT_EQ(m_front->tableRefused(), 1u);
}

// A kept connection serves request after request, pipelined ones too, each answered without
// "Connection: close"; it is closed once its next head is overdue (idle, or dripped).
TEST_F(FrontTable, AKeptConnectionServesUntilItsNextHeadIsOverdue)
{
    auto peer = open(kPing);
    for (int i = 0; i < 20; ++i) {
        const std::string answer = peer->receiveAnswer();
        ASSERT_EQ(statusOf(answer), 200) << i;
        EXPECT_EQ(answer.find("Connection: close"), std::string::npos) << answer;
        ASSERT_TRUE(peer->send(i % 2 == 0 ? std::string(kPing) : std::string(kPing) + kPing)) << i;
        if (i % 2 == 1) {
            ASSERT_EQ(statusOf(peer->receiveAnswer()), 200) << i;
        }
    }
    EXPECT_EQ(statusOf(peer->receiveAnswer()), 200);
    ASSERT_TRUE(eventually([&] { return m_front->table().kept == 1; }));
    advance(std::chrono::seconds(29));
    EXPECT_FALSE(peer->closedByServer());
    advance(std::chrono::seconds(2));
    EXPECT_TRUE(endedByServer(*peer));

    auto dripping = open(kPing);
    ASSERT_EQ(statusOf(dripping->receiveAnswer()), 200);
    ASSERT_TRUE(eventually([&] { return m_front->table().kept == 1; }));
    ASSERT_TRUE(dripping->send("GET /ping HTTP/1.1\r\n"));
    advance(std::chrono::seconds(15));
    ASSERT_TRUE(dripping->send("Host: 127.0.0.1\r\n"));
    advance(std::chrono::seconds(16));
    EXPECT_TRUE(endedByServer(*dripping));
    EXPECT_TRUE(eventually([&] { return m_front->servedConnections() == 0; }));
}

struct FollowingHeadCase {
    const char* name;
    std::string head;
    int status;
};

void PrintTo(const FollowingHeadCase& c, std::ostream* out)
{
    *out << c.name;
}

class FollowingHeads : public FrontOfTheRealServer, public testing::WithParamInterface<FollowingHeadCase> { };

// The head of a kept connection's next request is judged as a first one is: refused with its
// status, and the connection ends.
TEST_P(FollowingHeads, AreJudgedAsFirstOnes)
{
    const FollowingHeadCase& c = GetParam();
    RawConnection peer(s_server->port());
    ASSERT_TRUE(peer.send("GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    ASSERT_EQ(statusOf(peer.receiveAnswer()), 200);
    peer.send(c.head);
    const std::string answer = peer.receiveAnswer();
    EXPECT_EQ(statusOf(answer), c.status) << answer;
    EXPECT_TRUE(endedByServer(peer));
    EXPECT_EQ(statusOf(exchange("GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")), 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowingHeads,
    testing::Values(FollowingHeadCase { "APathPastItsBound",
                        "GET /" + std::string(1100, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414 },
        FollowingHeadCase { "AByteOutsideAscii", "GET /environment\xe8.plist HTTP/1.1\r\nHost: x\r\n\r\n", 400 },
        FollowingHeadCase {
            "AControlCharacter", "GET /environment.plist HTTP/1.1\r\nHost: x\r\nX-A: a\x01z\r\n\r\n", 400 },
        FollowingHeadCase { "ABrokenEscape", "GET /environment.plist%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400 },
        FollowingHeadCase { "TooManyHeaderLines",
            "GET /environment.plist HTTP/1.1\r\nHost: x\r\n" + piecesOf("X-A: 1\r\n", 70) + "\r\n", 400 },
        FollowingHeadCase { "AnUnknownCoding",
            "POST /amf HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n5\r\n12345\r\n0\r\n\r\n", 501 },
        FollowingHeadCase { "NoHost", "GET /environment.plist HTTP/1.1\r\n\r\n", 400 }),
    [](const testing::TestParamInfo<FollowingHeadCase>& info) { return std::string(info.param.name); });

// A fault armed closes the connections kept for a next request, and no answer keeps one while a
// fault is armed: a client that resent a request on a reused connection would hide a "drop".
TEST_F(FrontOfTheRealServer, AnArmedFaultKeepsNoConnection)
{
    const std::string get = "GET /environment.plist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    RawConnection kept(s_server->port());
    ASSERT_TRUE(kept.send(get));
    ASSERT_EQ(statusOf(kept.receiveAnswer()), 200);
    ASSERT_TRUE(s_server->addFault({ { "path", "/nowhere" }, { "kind", "drop" } }).ok());
    EXPECT_TRUE(endedByServer(kept));
    RawConnection next(s_server->port());
    ASSERT_TRUE(next.send(get));
    const std::string answer = next.receiveAnswer();
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    ASSERT_TRUE(s_server->clearFaults());
    RawConnection after(s_server->port());
    ASSERT_TRUE(after.send(get));
    EXPECT_EQ(after.receiveAnswer().find("Connection: close"), std::string::npos);
}

// The Range value's own reading, case by case.
TEST(ByteRanges, AreOneRangeWithinTheBody)
{
    struct Case {
        std::string value;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
        bool refused;
    };
    const Case cases[] = {
        { "bytes=0-9", std::pair<std::uint64_t, std::uint64_t> { 0, 10 }, false },
        { "bytes=90-", std::pair<std::uint64_t, std::uint64_t> { 90, 10 }, false },
        { "bytes=90-500", std::pair<std::uint64_t, std::uint64_t> { 90, 10 }, false },
        { "bytes=-500", std::pair<std::uint64_t, std::uint64_t> { 0, 100 }, false },
        { "BYTES= 5-5 ", std::pair<std::uint64_t, std::uint64_t> { 5, 1 }, false },
        { "bytes=100-", std::nullopt, true },
        { "bytes=0-1,2-3", std::nullopt, true },
        { "bytes=" + std::string(kMaxRangeBytes, '1') + "-", std::nullopt, true },
        { "bytes=a-b", std::nullopt, false },
        { "bytes=" + std::string(19, '1') + "-", std::nullopt, false },
        { "pages=1-2", std::nullopt, false },
    };
    for (const Case& c : cases) {
        std::optional<HeadRefusal> refusal;
        const auto range = byteRangeOf(c.value, 100, refusal);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.value;
        if (refusal) {
            EXPECT_EQ(refusal->status, 416);
        }
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.value;
        if (range) {
            EXPECT_EQ(std::make_pair(range->first, range->count), *c.range) << c.value;
        }
    }
}

} // namespace
} // namespace tessaly::devserver
