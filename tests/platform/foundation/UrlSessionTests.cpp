/*
 * Sends real HTTP traffic over loopback sockets and checks which callbacks a request produces, in
 * what order and with what content. A Recorder supplies the handlers and turns each callback into
 * an entry in a list; a test starts a request, then runs the loop until the recorder has ended or
 * a real-time limit passes. Request timeouts follow a manual clock that the fixture tests move
 * with advance(), so no test sits through them. The later tests use small threaded servers that
 * drop a kept-alive connection or put a deadline on the request head. A Recorder must outlive any
 * delivery to it, because its handlers point back at it.
 */
#include "foundation/CurlLibrary.h"
#include "foundation/UrlSession.h"
#include "support/LoopbackServer.h"
#include "support/ManualClockFixture.h"
#include "support/ScopedManualRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessaly {
namespace {

using test::LoopbackServer;

// Real seconds a test may wait for loopback traffic; a healthy run needs milliseconds.
constexpr double networkDeadline = 10;

// Everything a request reported, in order.
struct Recorder {
    // Holds "head <status>", "data", "finish" and "failure" entries. Redirects are kept apart in
    // their own list, so a followed redirect leaves no trace here.
    std::vector<std::string> events;
    UrlResponse head;
    std::string body;
    int chunks = 0;
    std::optional<UrlError> error;
    bool finished = false;
    std::vector<std::string> redirects; // status and proposed address of each redirect asked about
    bool followRedirects = true;

    // The lambdas capture this, so the Recorder must neither move nor die while a request can
    // still report to it. Passing false leaves onRedirect empty, which is how a caller without an
    // opinion on redirects looks to the session.
    UrlTaskHandlers handlers(bool withRedirectHook = true)
    {
        UrlTaskHandlers h;
        h.onResponse = [this](const UrlResponse& r) {
            events.push_back("head " + std::to_string(r.status));
            head = r;
        };
        h.onData = [this](std::span<const std::uint8_t> data) {
            // How a body is split depends on the socket, so neighbouring chunks share one entry: a
            // head and three chunks give "head 200", "data", while the chunk counter still reaches
            // 3. This keeps the event lists comparable between runs.
            if (events.empty() || events.back() != "data")
                events.push_back("data");
            body.append(data.begin(), data.end());
            ++chunks;
        };
        h.onFinish = [this] {
            events.push_back("finish");
            finished = true;
        };
        h.onFailure = [this](const UrlError& e) {
            events.push_back("failure");
            error = e;
        };
        if (withRedirectHook) {
            h.onRedirect = [this](const UrlResponse& r, UrlRequest& next) {
                // The request proposed as next already has its new method and address when the
                // hook sees it, so a redirected POST may be noted as "302 GET" followed by the
                // target. The returned value decides whether it is sent.
                redirects.push_back(std::to_string(r.status) + " " + next.method + " " + next.url);
                return followRedirects;
            };
        }
        return h;
    }
    bool ended() const { return finished || error.has_value(); }
};

class UrlSessionTest : public test::ManualClockFixture {
protected:
    // Returns whether the condition came true in time. Callers assert on it, because the checks
    // that follow mean nothing for a request still under way.
    bool waitFor(const std::function<bool()>& condition) { return loop().runUntil(condition, networkDeadline); }
    // The timeout is counted on the manual clock, so the default 30 seconds pass only if a test
    // advances it. Callers may drop the returned task: the request still runs to its end.
    std::shared_ptr<UrlTask> get(const std::string& path, Recorder& recorder, double timeout = 30)
    {
        UrlRequest request(m_server.url(path));
        request.timeoutSeconds = timeout;
        return m_session.start(std::move(request), recorder.handlers());
    }
    // Runs the loop a little longer to show that nothing else arrives.
    void settle()
    {
        // Absence is shown only for as long as these passes last, so a test first releases
        // whatever the server held back and then settles.
        for (int i = 0; i < 5; ++i)
            loop().runOnce(0.005);
    }

    // Declared before the session and therefore destroyed after it: the server is still there
    // while the session shuts its requests down.
    LoopbackServer m_server;
    // Uses the fixture's loop, so handlers run while the test itself is running that loop and the
    // Recorder needs no lock.
    UrlSession m_session { m_manual.loopShared() };
};

TEST_F(UrlSessionTest, HeadArrivesBeforeDataAndTheRequestIsSentAsAsked)
{
    m_server.setReply("/hello", LoopbackServer::Reply::text("hello world").withHeader("X-Answer", "42"));
    UrlRequest request(m_server.url("/hello?a=1&b=two"), "POST");
    request.setHeader("X-Client", "tessaly");
    request.setHeader("Content-Type", "application/x-amf");
    request.setBody("payload");
    Recorder r;
    // Passed as an lvalue and not moved, because request.url is compared with the address in the
    // head further down.
    m_session.start(request, r.handlers());

    ASSERT_TRUE(waitFor([&] { return r.ended(); }));
    EXPECT_EQ(r.events, (std::vector<std::string> { "head 200", "data", "finish" }));
    EXPECT_EQ(r.body, "hello world");
    // The server sent "X-Answer"; asking in lower case shows that header lookup ignores case.
    EXPECT_EQ(r.head.header("x-answer"), "42");
    EXPECT_EQ(r.head.expectedContentLength(), 11);
    EXPECT_EQ(r.head.url, request.url);
    EXPECT_EQ(m_session.runningCount(), 0u);

    const auto log = m_server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/hello");
    EXPECT_EQ(log[0].query, "a=1&b=two");
    EXPECT_EQ(log[0].body, "payload");
    EXPECT_EQ(findHeader(log[0].headers, "X-Client"), "tessaly");
    EXPECT_EQ(findHeader(log[0].headers, "Content-Type"), "application/x-amf");
    // libcurl can add this header by itself to larger uploads and then holds the body back until
    // the server answers or a short wait runs out.
    EXPECT_FALSE(findHeader(log[0].headers, "Expect")) << "no 100-continue round trip";
}

TEST_F(UrlSessionTest, ChunkedBodyArrivesPieceByPieceAndComplete)
{
    // With true as the second argument the server sends the first piece and waits for a release()
    // before each further one, so the test can look at the body at every stage.
    m_server.setReply("/chunks", LoopbackServer::Reply::chunked({ "first|", "second|", "third" }, true));
    Recorder r;
    get("/chunks", r);

    ASSERT_TRUE(waitFor([&] { return r.body == "first|"; }));
    EXPECT_EQ(r.events, (std::vector<std::string> { "head 200", "data" }));
    // A chunked reply does not announce its length, which is why expectedContentLength() gives -1
    // at the end of this test.
    EXPECT_FALSE(r.head.header("Content-Length"));
    m_server.release();
    ASSERT_TRUE(waitFor([&] { return r.body == "first|second|"; }));
    EXPECT_FALSE(r.ended());
    m_server.release();
    ASSERT_TRUE(waitFor([&] { return r.ended(); }));
    EXPECT_EQ(r.body, "first|second|third");
    // Each piece was released only after the one before it had arrived, so pieces cannot merge.
    // The transport may still split one, hence at least three and not exactly three.
    EXPECT_GE(r.chunks, 3);
    EXPECT_EQ(r.events.back(), "finish");
    EXPECT_EQ(r.head.expectedContentLength(), -1);
}

TEST_F(UrlSessionTest, ErrorStatusesAreResponsesNotFailures)
{
    // A 204 reply has no body and so brings no "data" event. That is why the loop checks only the
    // first event and the body, not the whole list.
    for (int status : { 404, 500, 204 }) {
        const std::string path = "/status" + std::to_string(status);
        m_server.setReply(path, LoopbackServer::Reply::text(status == 204 ? "" : "oops", status));
        Recorder r;
        get(path, r);
        ASSERT_TRUE(waitFor([&] { return r.ended(); })) << status;
        EXPECT_FALSE(r.error) << status;
        EXPECT_EQ(r.head.status, status);
        EXPECT_EQ(r.events.front(), "head " + std::to_string(status));
        EXPECT_EQ(r.body, status == 204 ? "" : "oops");
    }
    // A path without a scripted reply gets the server's own 404, which has a body, as the "data"
    // entry shows.
    Recorder unscripted;
    get("/nowhere", unscripted);
    ASSERT_TRUE(waitFor([&] { return unscripted.ended(); }));
    EXPECT_EQ(unscripted.events, (std::vector<std::string> { "head 404", "data", "finish" }));
}

TEST_F(UrlSessionTest, RedirectIsFollowedWhenTheHookAgreesWithTheRightMethod)
{
    // One row for each way a redirect can change the request: 301 and 302 turn a POST into a GET,
    // 303 turns even a PUT into one, and 307 and 308 repeat the method together with its body.
    struct Case {
        int status;
        const char* method;
        const char* nextMethod;
        bool bodyKept;
    };
    const Case cases[] = {
        { 302, "GET", "GET", false },
        { 301, "POST", "GET", false },
        { 302, "POST", "GET", false },
        { 303, "PUT", "GET", false },
        { 307, "POST", "POST", true },
        { 308, "POST", "POST", true },
    };
    m_server.setReply("/new", LoopbackServer::Reply::text("moved here"));
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.status) + " " + c.method;
        const std::string from = "/old" + std::to_string(c.status);
        m_server.setReply(from, LoopbackServer::Reply::redirect(c.status, "/new").withBody("see /new"));
        // The server's log grows across the rows, so each row reads it from here: log[before] is
        // the request that got redirected and log[before + 1] the one that followed. The first row
        // starts at 0 and ends with 2 entries, the second starts at 2 and ends with 4.
        const std::size_t before = m_server.requestCount();
        UrlRequest request(m_server.url(from), c.method);
        // Set for the GET row as well, whose follow-up must still go out with an empty body.
        request.setBody("form=1");
        Recorder r;
        m_session.start(request, r.handlers());
        ASSERT_TRUE(waitFor([&] { return r.ended(); })) << label;

        // The server answers with the relative address "/new"; the hook must see it already
        // resolved to a full one.
        EXPECT_EQ(r.redirects,
            (std::vector<std::string> { std::to_string(c.status) + " " + c.nextMethod + " " + m_server.url("/new") }))
            << label;
        // The redirect's own head and its "see /new" body stay hidden once it is followed. Only
        // the final reply reaches the handlers.
        EXPECT_EQ(r.events, (std::vector<std::string> { "head 200", "data", "finish" })) << label;
        EXPECT_EQ(r.body, "moved here") << label;
        EXPECT_EQ(r.head.url, m_server.url("/new")) << label;
        const auto log = m_server.requests();
        ASSERT_EQ(log.size(), before + 2) << label;
        EXPECT_EQ(log[before + 1].path, "/new");
        EXPECT_EQ(log[before + 1].method, c.nextMethod) << label;
        EXPECT_EQ(log[before + 1].body, c.bodyKept ? "form=1" : "") << label;
    }
}

TEST_F(UrlSessionTest, RedirectRefusedByTheHookIsTheResponse)
{
    m_server.setReply("/old", LoopbackServer::Reply::redirect(302, "/new").withBody("see /new"));
    m_server.setReply("/new", LoopbackServer::Reply::text("moved here"));
    Recorder r;
    // The hook reads this member when it runs, so it has to be set before the loop gets to the
    // redirect.
    r.followRedirects = false;
    get("/old", r);
    ASSERT_TRUE(waitFor([&] { return r.ended(); }));
    EXPECT_EQ(r.redirects.size(), 1u);
    EXPECT_EQ(r.events, (std::vector<std::string> { "head 302", "data", "finish" }));
    EXPECT_EQ(r.head.header("Location"), "/new");
    EXPECT_EQ(r.body, "see /new");
    // One request in total proves that "/new" was not contacted behind the refusal.
    EXPECT_EQ(m_server.requestCount(), 1u);
}

TEST_F(UrlSessionTest, CredentialsFollowARedirectOnlyToTheSameServer)
{
    // Plays the foreign server: "/same" redirects within the fixture's server, "/away" leads here.
    LoopbackServer other;
    other.setReply("/landing", LoopbackServer::Reply::text("other"));
    m_server.setReply("/same", LoopbackServer::Reply::redirect(302, "/landing"));
    m_server.setReply("/landing", LoopbackServer::Reply::text("same"));
    m_server.setReply("/away", LoopbackServer::Reply::redirect(302, other.url("/landing")));
    for (const char* path : { "/same", "/away" }) {
        UrlRequest request(m_server.url(path));
        request.setHeader("Authorization", "Bearer secret");
        request.setHeader("Cookie", "session=1");
        request.setHeader("X-Plain", "kept");
        Recorder r;
        m_session.start(request, r.handlers());
        ASSERT_TRUE(waitFor([&] { return r.ended(); })) << path;
    }
    // Three entries and not four, because the request that follows "/away" lands in the other
    // server's log.
    const auto log = m_server.requests(); // /same, /landing, /away
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].path, "/landing");
    EXPECT_EQ(findHeader(log[1].headers, "Authorization"), "Bearer secret");
    ASSERT_EQ(other.requestCount(), 1u);
    const auto away = other.requests().front();
    EXPECT_FALSE(findHeader(away.headers, "Authorization"));
    EXPECT_FALSE(findHeader(away.headers, "Cookie"));
    // An ordinary header survives the change of server, so the credentials are removed one by one
    // and not by dropping the whole set.
    EXPECT_EQ(findHeader(away.headers, "X-Plain"), "kept");
}

TEST_F(UrlSessionTest, RedirectsAreFollowedWithoutAHookAndLoopsEndInAFailure)
{
    m_server.setReply("/a", LoopbackServer::Reply::redirect(302, "/b"));
    m_server.setReply("/b", LoopbackServer::Reply::text("b"));
    Recorder plain;
    m_session.start(UrlRequest(m_server.url("/a")), plain.handlers(false));
    ASSERT_TRUE(waitFor([&] { return plain.ended(); }));
    EXPECT_EQ(plain.body, "b");

    // Redirects to itself, so only a limit on the number of hops can end the request. The hook
    // agrees each time it is asked.
    m_server.setReply("/loop", LoopbackServer::Reply::redirect(302, "/loop"));
    Recorder looping;
    get("/loop", looping);
    ASSERT_TRUE(waitFor([&] { return looping.ended(); }));
    ASSERT_TRUE(looping.error);
    EXPECT_EQ(looping.error->kind, UrlError::Kind::TooManyRedirects);
    // None of the 302 replies passed on the way is reported, even though the chain ends in an
    // error.
    EXPECT_EQ(looping.events, (std::vector<std::string> { "failure" }));
}

TEST_F(UrlSessionTest, CancelAfterTheFirstChunkSilencesEverythingThatFollows)
{
    m_server.setReply("/chunks", LoopbackServer::Reply::chunked({ "first|", "second|", "third" }, true));
    Recorder r;
    auto task = get("/chunks", r, 5);
    // The server still holds two pieces at this point, so the request is certainly unfinished when
    // it is cancelled.
    ASSERT_TRUE(waitFor([&] { return !r.body.empty(); }));
    task->cancel();
    EXPECT_FALSE(task->isRunning());
    task->cancel(); // twice is harmless
    const auto seen = r.events;
    m_server.release(2);
    settle();
    // The request was given 5 seconds. A timer that outlived cancel() would fire here and add a
    // "failure" to the list.
    advance(60); // past the request timeout
    settle();
    EXPECT_EQ(r.events, seen);
    EXPECT_EQ(m_session.runningCount(), 0u);
}

TEST_F(UrlSessionTest, CancelInsideTheHeadHandlerDropsDataAlreadyReceived)
{
    m_server.setReply("/small", LoopbackServer::Reply::text("already here").held());
    Recorder r;
    std::shared_ptr<UrlTask> task;
    auto handlers = r.handlers();
    auto onResponse = handlers.onResponse;
    // Captures the task by reference because it is assigned only when start() returns. That works
    // since handlers do not run inside start(), so the pointer is set by the time the head
    // arrives.
    handlers.onResponse = [&](const UrlResponse& head) {
        onResponse(head);
        task->cancel();
    };
    task = m_session.start(UrlRequest(m_server.url("/small")), handlers);
    ASSERT_TRUE(waitFor([&] { return m_server.heldCount() == 1; }));
    // The whole reply is on the socket before the loop looks again, so head and body are read
    // together and the body is already queued when the head handler cancels.
    m_server.release();
    ASSERT_TRUE(m_server.waitForCompleted(1, networkDeadline));
    ASSERT_TRUE(waitFor([&] { return !r.events.empty(); }));
    settle();
    // Neither "data" nor "finish" may follow, so the session has to check for cancellation between
    // two callbacks of the same delivery, not just once per pass.
    EXPECT_EQ(r.events, (std::vector<std::string> { "head 200" }));
}

TEST_F(UrlSessionTest, CancelBeforeAnyTrafficAndDestroyingTheSessionAreSilent)
{
    m_server.setReply("/held", LoopbackServer::Reply::text("late").held());
    Recorder early, orphaned;
    get("/held", early)->cancel();
    {
        // This session dies at the end of the block with its request held at the server, so later
        // traffic and timers must find nobody to report to.
        UrlSession local(m_manual.loopShared());
        UrlRequest request(m_server.url("/held"));
        local.start(request, orphaned.handlers());
        // At least one and not exactly one, as the request cancelled above may have reached the
        // server too. The release of two replies below allows for the same case.
        ASSERT_TRUE(waitFor([&] { return m_server.heldCount() >= 1; }));
    }
    m_server.release(2);
    settle();
    advance(120);
    settle();
    EXPECT_TRUE(early.events.empty());
    EXPECT_TRUE(orphaned.events.empty());
}

TEST_F(UrlSessionTest, TimeoutFollowsTheManualClock)
{
    m_server.setReply("/held", LoopbackServer::Reply::text("too late").held());
    Recorder r;
    get("/held", r, 10);
    // Waits until the request is at the server, so that the clock moves while it is in flight.
    ASSERT_TRUE(waitFor([&] { return m_server.heldCount() == 1; }));
    advance(9.9);
    EXPECT_TRUE(r.events.empty());
    // Brings the total to exactly 10 seconds. The loop is not run separately before the checks, so
    // advance() itself must fire the timers that are due.
    advance(0.1);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, UrlError::Kind::TimedOut);
    EXPECT_EQ(r.events, (std::vector<std::string> { "failure" }));
    m_server.release();
    settle();
    EXPECT_EQ(r.events.size(), 1u) << "the late reply reaches no one";
}

TEST_F(UrlSessionTest, TimeoutCountsIdleTimeSoASlowSteadyBodyCompletes)
{
    m_server.setReply("/chunks", LoopbackServer::Reply::chunked({ "a", "b", "c" }, true));
    Recorder r;
    get("/chunks", r, 10);
    ASSERT_TRUE(waitFor([&] { return r.body == "a"; }));
    advance(8);
    m_server.release();
    ASSERT_TRUE(waitFor([&] { return r.body == "ab"; }));
    advance(8); // 16 s since the start, 8 s since the last progress
    // A limit on total time would have struck at 10 seconds. The arrival of "b" restarted the
    // count, so only 8 seconds weigh against the limit.
    EXPECT_FALSE(r.error);
    m_server.release();
    ASSERT_TRUE(waitFor([&] { return r.ended(); }));
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.body, "abc");
}

TEST_F(UrlSessionTest, TransportProblemsAreFailuresWithText)
{
    // A port nobody listens on: bind one, note it, close it.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind() choose a free one; getsockname() then reads back
    // which it was. Once the socket is closed, connecting to that port is refused.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    m_server.setReply("/drop", LoopbackServer::Reply::dropped());
    struct Case {
        std::string url;
        UrlError::Kind kind;
    };
    // libcurl can be built to handle file and gopher addresses itself, so the last two rows check
    // that the session refuses schemes other than the web's. They must fail through the handlers
    // like any other request.
    const Case cases[] = {
        { m_server.url("/drop"), UrlError::Kind::ConnectionLost },
        { refused, UrlError::Kind::CannotConnect },
        { "file:///etc/passwd", UrlError::Kind::BadUrl },
        { "gopher://127.0.0.1/", UrlError::Kind::BadUrl },
    };
    for (const auto& c : cases) {
        Recorder r;
        m_session.start(UrlRequest(c.url), r.handlers());
        ASSERT_TRUE(waitFor([&] { return r.ended(); })) << c.url;
        ASSERT_TRUE(r.error) << c.url;
        EXPECT_EQ(r.error->kind, c.kind) << c.url << ": " << r.error->message;
        EXPECT_FALSE(r.error->message.empty());
        EXPECT_EQ(r.events, (std::vector<std::string> { "failure" })) << c.url;
    }
}

// libcurl is loaded on first use: a system without it gets a request failed as a network that
// cannot be reached, naming the library, never a crash or a silent request.
TEST_F(UrlSessionTest, WithoutItsLibraryARequestFailsAsANetworkThatCannotBeReached)
{
    // Binding a library name that does not exist yields an error instead of the functions. The
    // session is built from that error and must repeat its text in the failure of the request.
    const auto bound = bindCurl("libcurl-absent.so.4");
    ASSERT_FALSE(bound);
    UrlSession session(m_manual.loopShared(), bound.error());
    Recorder r;
    session.start(UrlRequest(m_server.url("/")), r.handlers());
    EXPECT_TRUE(r.events.empty()) << "handlers never run inside start()";
    ASSERT_TRUE(waitFor([&] { return r.ended(); }));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, UrlError::Kind::CannotConnect);
    EXPECT_NE(r.error->message.find("libcurl-absent.so.4"), std::string::npos) << r.error->message;
    EXPECT_EQ(r.events, (std::vector<std::string> { "failure" }));
    EXPECT_EQ(session.runningCount(), 0u);
}

TEST_F(UrlSessionTest, HttpsChecksTheServerCertificate)
{
    // The session does not accept this server's certificate, so the TLS handshake fails before any
    // HTTP is sent and the server's request count stays at zero.
    LoopbackServer tls(LoopbackServer::Scheme::Https);
    tls.setReply("/secret", LoopbackServer::Reply::text("never seen"));
    Recorder r;
    m_session.start(UrlRequest(tls.url("/secret")), r.handlers());
    ASSERT_TRUE(waitFor([&] { return r.ended(); }));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, UrlError::Kind::SecureConnectionFailed) << r.error->message;
    EXPECT_EQ(tls.requestCount(), 0u) << "nothing is sent to an unverified server";

    // The blocking call is checked on its own, so that certificate checking is shown for both ways
    // of fetching.
    auto reply = UrlSession::fetchSynchronously(tls.url("/secret"), 10);
    EXPECT_FALSE(reply);
    EXPECT_EQ(tls.requestCount(), 0u);
}

TEST_F(UrlSessionTest, HeaderInjectionIsRefusedBeforeAnythingIsSent)
{
    UrlRequest request(m_server.url("/x"));
    // The line break inside the value would end this header and begin a second one, so the whole
    // request is refused and the server sees nothing.
    request.setHeader("X-Name", "value\r\nX-Evil: 1");
    Recorder r;
    auto task = m_session.start(request, r.handlers());
    EXPECT_TRUE(r.events.empty()) << "handlers never run inside start()";
    ASSERT_TRUE(waitFor([&] { return r.ended(); }));
    EXPECT_EQ(r.error->kind, UrlError::Kind::BadUrl);
    EXPECT_EQ(m_server.requestCount(), 0u);
}

TEST_F(UrlSessionTest, HandlersMayStartTheNextRequest)
{
    m_server.setReply("/one", LoopbackServer::Reply::text("1"));
    m_server.setReply("/two", LoopbackServer::Reply::text("2"));
    Recorder first, second;
    auto handlers = first.handlers();
    auto onFinish = handlers.onFinish;
    // Starts the second request while the session is still delivering the first one's end, so
    // start() has to cope with being called from a handler.
    handlers.onFinish = [&] {
        onFinish();
        get("/two", second);
    };
    m_session.start(UrlRequest(m_server.url("/one")), handlers);
    // Waiting for the second is enough, because only the first one's finish handler starts it.
    ASSERT_TRUE(waitFor([&] { return second.ended(); }));
    EXPECT_EQ(first.body + second.body, "12");
}

TEST_F(UrlSessionTest, SharedSessionFollowsTheInstalledMainLoop)
{
    UrlSession& shared = UrlSession::shared();
    // If the shared session sat on another loop, waitFor() would not drive its requests and the
    // wait below would run out.
    EXPECT_EQ(&shared.loop(), &loop());
    m_server.setReply("/s", LoopbackServer::Reply::text("shared"));
    Recorder r;
    shared.start(UrlRequest(m_server.url("/s")), r.handlers());
    ASSERT_TRUE(waitFor([&] { return r.ended(); }));
    EXPECT_EQ(r.body, "shared");
}

TEST_F(UrlSessionTest, SynchronousGetAndPropertyListFromAnAddress)
{
    m_server.setReply("/plain", LoopbackServer::Reply::text("synchronous"));
    m_server.setReply("/env.plist",
        LoopbackServer::Reply().withBody("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<plist version=\"1.0\"><dict><key>gatewayURL</key><string>http://gw/</string>"
                                         "<key>readLocal</key><true/></dict></plist>",
            "application/xml"));
    // Stops in the middle of a key element, so parsing has to fail although the download succeeds.
    m_server.setReply("/garbage.plist", LoopbackServer::Reply::text("<plist><dict><key>x"));

    auto reply = UrlSession::fetchSynchronously(m_server.url("/plain"), 10);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(std::string(reply->body.begin(), reply->body.end()), "synchronous");
    EXPECT_EQ(findHeader(reply->headers, "Content-Type"), "text/plain");

    // A 404 counts as a successful fetch here, with its status in the reply. propertyListFromUrl()
    // is stricter: the same address gives an error further down.
    auto missing = UrlSession::fetchSynchronously(m_server.url("/missing"), 10);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    m_server.setReply("/drop", LoopbackServer::Reply::dropped());
    EXPECT_FALSE(UrlSession::fetchSynchronously(m_server.url("/drop"), 10));
    EXPECT_FALSE(UrlSession::fetchSynchronously("file:///etc/hostname", 10));

    auto plist = UrlSession::propertyListFromUrl(m_server.url("/env.plist"), 10);
    ASSERT_TRUE(plist) << plist.error();
    EXPECT_EQ(plist->find("gatewayURL")->asString(), "http://gw/");
    EXPECT_TRUE((*plist)["readLocal"].asBool());
    EXPECT_FALSE(UrlSession::propertyListFromUrl(m_server.url("/missing"), 10));
    EXPECT_FALSE(UrlSession::propertyListFromUrl(m_server.url("/garbage.plist"), 10));
}

TEST(UrlResponse, ExpectedContentLengthOnlyTrustsPlainDigits)
{
    // Trailing letters do not let "12abc" pass as 12, and the twenty nines exceed the largest
    // 64-bit signed value of about 9.2e18. Both give -1, the answer for an unknown length.
    const std::pair<const char*, std::int64_t> cases[]
        = { { "12", 12 }, { "0", 0 }, { "-1", -1 }, { "12abc", -1 }, { "", -1 }, { "99999999999999999999", -1 } };
    for (const auto& [text, expected] : cases) {
        UrlResponse response;
        response.headers = { { "content-length", text } };
        EXPECT_EQ(response.expectedContentLength(), expected) << text;
    }
    EXPECT_EQ(UrlResponse {}.expectedContentLength(), -1);
}

} // namespace
} // namespace tessaly

namespace tessaly {
namespace {

// A listening socket on a free loopback port; the port is written to `port`.
int listenOnLoopback(int& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is zero here, so the kernel picks one, which getsockname() returns in network byte
    // order for ntohs() to convert.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // From here on the kernel queues connections by itself, so a client can connect before a
    // server thread has reached accept(). The caller owns the returned descriptor and must close
    // it.
    listen(listener, 8);
    return listener;
}

// A bare HTTP/1.1 server that keeps its first connection alive after answering one GET, and
// closes on every later request without a word: what a server that dies mid-call looks like to
// a client holding a pooled connection.
class DyingKeepAliveServer {
public:
    DyingKeepAliveServer()
    {
        m_listener = listenOnLoopback(m_port);
        // Started last, because the thread reads m_listener as soon as it runs.
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~DyingKeepAliveServer()
    {
        // Shutting the listener down wakes the thread blocked in accept(), which then returns.
        // Only after that join is it certain that no connection or worker is still being added.
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_acceptor.join();
        {
            std::lock_guard lock(m_mutex);
            // Ends any recv() a worker is blocked in, so the joins below can finish.
            for (int fd : m_connections)
                shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : m_workers)
            t.join();
        // Closed only after the workers are joined: an earlier close could let the system hand the
        // same number to another socket while a worker still uses it.
        for (int fd : m_connections)
            close(fd);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int posts() const { return m_posts.load(); }

private:
    void acceptLoop()
    {
        for (int index = 0;; ++index) {
            int fd = accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            // Held while both lists grow, so the descriptor is recorded for the destructor
            // together with the worker that serves it.
            std::lock_guard lock(m_mutex);
            m_connections.push_back(fd);
            // Only the connection accepted first, index 0, answers anything; later ones read a
            // request and hang up.
            m_workers.emplace_back([this, fd, index] { serve(fd, index == 0); });
        }
    }
    // Reads one request (head and Content-Length body); false when the peer went away.
    static bool readRequest(int fd, std::string& head)
    {
        std::string data;
        char buffer[4096];
        std::size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        head = data.substr(0, end);
        std::size_t bodyLength = 0;
        // The number starts 16 characters after the match, the length of "Content-Length: ", and
        // stoul() stops at the line's end. The match is exact in its case, and without this header
        // the body counts as empty.
        if (auto at = head.find("Content-Length: "); at != std::string::npos)
            bodyLength = std::stoul(head.substr(at + 16));
        // The 4 stands for the blank line's bytes: a head of 100 bytes with a body of 3 is
        // complete at 107. Anything read beyond that is lost with the buffer, so the client must
        // wait for each reply before it sends again.
        while (data.size() < end + 4 + bodyLength) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    void serve(int fd, bool answerFirst)
    {
        std::string head;
        bool first = true;
        while (readRequest(fd, head)) {
            // Counted before the decision to hang up, so a POST that gets no answer is included.
            // Searching backwards from position 0 matches only at the very start of the head.
            if (head.rfind("POST", 0) == 0)
                ++m_posts;
            if (!(first && answerFirst))
                break;
            first = false;
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok";
            // Without MSG_NOSIGNAL a client that has already gone could raise SIGPIPE, which by
            // default ends the whole test process.
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        // Shut down but not closed: the descriptor is still listed in m_connections, and the
        // destructor closes it.
        shutdown(fd, SHUT_RDWR);
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::thread> m_workers;
    // Atomic because the worker threads count while the test thread reads.
    std::atomic<int> m_posts { 0 };
};

TEST(UrlSessionBody, ARequestWithABodyGoesOutOnceWhenThePooledConnectionDies)
{
    test::ScopedManualRunLoop manual;
    UrlSession session(manual.loopShared());
    DyingKeepAliveServer server;

    Recorder warmUp;
    // Leaves an open connection in the session's pool. Without it the POST would travel on the
    // server's first connection and be answered with "ok".
    session.start(UrlRequest(server.url("/warm")), warmUp.handlers());
    ASSERT_TRUE(manual.loop().runUntil([&] { return warmUp.ended(); }, networkDeadline));
    ASSERT_TRUE(warmUp.finished) << "the first connection stays open for reuse";

    UrlRequest post(server.url("/gateway"));
    post.method = "POST";
    post.body = { 'b', 'u', 'y' };
    Recorder call;
    session.start(std::move(post), call.handlers());
    ASSERT_TRUE(manual.loop().runUntil([&] { return call.ended(); }, networkDeadline));
    EXPECT_TRUE(call.error) << "the server answered nothing";
    // libcurl repeats a request by itself when a reused connection dies before any reply byte. A
    // repeat would arrive on a new connection, be counted before that one is dropped too, and make
    // this 2.
    EXPECT_EQ(server.posts(), 1) << "the purchase must not be sent twice behind the caller's back";
}

} // namespace
} // namespace tessaly

namespace tessaly {
namespace {

// A server that gives each connection a deadline for its request head, as the local server's
// slow-peer guard does: a connection that has sent nothing by then is shut down unanswered. The
// verdict on each connection ("head" or "cut") is kept for the test to wait on.
class HeadDeadlineServer {
public:
    explicit HeadDeadlineServer(int deadlineMillis)
        : m_deadlineMillis(deadlineMillis)
    {
        m_listener = listenOnLoopback(m_port);
        m_acceptor = std::thread([this] { serve(); });
    }
    ~HeadDeadlineServer()
    {
        // Wakes the server thread out of accept(). It has to be joined before the mutex, the
        // condition and the verdict it uses are destroyed.
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_acceptor.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Blocks until the server has judged its first connection.
    std::string waitForVerdict()
    {
        // The predicate covers a verdict reached before this call. There is no time limit, so a
        // connection to the server must already be made or under way.
        std::unique_lock lock(m_mutex);
        m_judged.wait(lock, [this] { return !m_verdict.empty(); });
        return m_verdict;
    }

private:
    void serve()
    {
        for (;;) {
            const int fd = accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            pollfd head { fd, POLLIN, 0 };
            // A result of 0 means the deadline passed in silence; the read loop is then skipped
            // and the request stays empty. A client that hangs up also makes the socket readable,
            // but recv() returns 0 and the verdict is "cut" all the same.
            const bool arrived = poll(&head, 1, m_deadlineMillis) > 0;
            std::string request;
            char buffer[4096];
            while (arrived && request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const bool answered = request.find("\r\n\r\n") != std::string::npos;
            if (answered) {
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            shutdown(fd, SHUT_RDWR);
            close(fd);
            std::lock_guard lock(m_mutex);
            // The first verdict stands: if the client tries again after being cut, a successful
            // second connection must not hide the first.
            if (m_verdict.empty())
                m_verdict = answered ? "head" : "cut";
            m_judged.notify_all();
        }
    }

    int m_deadlineMillis;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::condition_variable m_judged;
    std::string m_verdict;
};

// Where the main thread is held once the connection is made: by work posted behind the request
// in the pass that connects it, or between passes (a frame drawn, a picture decoded).
enum class Hold { InTheConnectingPass, BetweenPasses };

struct BusyLoopCase {
    const char* name;
    const char* method;
    Hold hold;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name where
// it would otherwise dump the struct's bytes.
void PrintTo(const BusyLoopCase& c, std::ostream* out)
{
    *out << c.name;
}

class UrlSessionBusyLoop : public testing::TestWithParam<BusyLoopCase> { };

TEST_P(UrlSessionBusyLoop, TheRequestGoesOutInThePassThatConnectsIt)
{
    const BusyLoopCase& c = GetParam();
    test::ScopedManualRunLoop manual;
    UrlSession session(manual.loopShared());
    // Half a second of real time, independent of the manual clock. A request that is sent as soon
    // as it connects beats it easily; one that waits for a later pass cannot, because the main
    // thread is blocked until the verdict.
    HeadDeadlineServer server(500);

    UrlRequest request(server.url("/art/green.png"));
    request.method = c.method;
    if (request.method == "POST")
        request.body = { 'c', 'a', 'l', 'l' };
    Recorder call;
    session.start(std::move(request), call.handlers());
    // Held until the server has judged the connection: at once when the head is there, at its
    // deadline when the request still waits for another pass of the loop.
    std::string verdict;
    if (c.hold == Hold::InTheConnectingPass) {
        // Posted after start(), so it runs behind the request's own work in the same pass and
        // blocks the main thread there. If sending were left to a later pass, the server would
        // reach its deadline and the verdict would be "cut".
        manual.loop().performAfterRealDelay(0, [&] { verdict = server.waitForVerdict(); });
        manual.loop().runOnce(0);
    } else {
        // Here the single pass ends first and the thread blocks outside the loop, so the request
        // must have left before runOnce() returned.
        manual.loop().runOnce(0);
        verdict = server.waitForVerdict();
    }
    EXPECT_EQ(verdict, "head") << "the request waited for the loop's next pass";
    // The reply is read only now that the loop runs again; sending the request early does not
    // replace these later passes.
    ASSERT_TRUE(manual.loop().runUntil([&] { return call.ended(); }, networkDeadline));
    EXPECT_TRUE(call.finished) << (call.error ? call.error->message : "");
    EXPECT_EQ(call.head.status, 200);
    EXPECT_EQ(call.body, "ok");
}

// The last argument builds each test's name from the case, so the names must be unique and hold
// only characters GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(UrlSession, UrlSessionBusyLoop,
    testing::Values(BusyLoopCase { "GetHeldInTheConnectingPass", "GET", Hold::InTheConnectingPass },
        BusyLoopCase { "GetHeldBetweenPasses", "GET", Hold::BetweenPasses },
        BusyLoopCase { "PostHeldInTheConnectingPass", "POST", Hold::InTheConnectingPass },
        BusyLoopCase { "PostHeldBetweenPasses", "POST", Hold::BetweenPasses }),
    [](const testing::TestParamInfo<BusyLoopCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly
