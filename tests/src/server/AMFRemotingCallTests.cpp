/*
 * Runs AMFRemotingCall over real connections and checks what its delegate hears. A test sets a
 * call up, starts it and waits until RecordingCallDelegate holds an error or an object. The
 * fixture's m_server answers by fault rules, LoopbackServer gives replies scripted by path, and
 * RawHttpResponder writes its bytes as they stand. Calls take their numbers from one shared
 * counter, so a canned reply is addressed to the number the next call will take and has to be
 * built after the earlier calls have taken theirs.
 */
#include "src/server/NetworkFixture.h"

#include "amf/RemotingPacket.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tessaly {
namespace {

using test::DevServerHarness;
using Json = nlohmann::json;
using test::LoopbackServer;

// Keeps what the call reported so that a test can look after its end; which of the two optionals,
// error or object, is set tells how the call ended.
class RecordingCallDelegate : public AMFRemotingCallDelegate {
public:
    void remotingCallDidFailWithError(AMFRemotingCall&, const CallError& failure) override { error = failure; }
    void remotingCallDidFinishLoading(
        AMFRemotingCall&, const Value& received, const std::optional<std::string>& versions) override
    {
        object = received;
        clientVersion = versions;
    }
    void remotingCallDidReceiveResponse(AMFRemotingCall&, const UrlResponse& response) override
    {
        status = response.status;
    }
    // A status alone does not end the wait: the outcome is the error or the object.
    bool done() const { return error.has_value() || object.has_value(); }

    std::optional<CallError> error;
    std::optional<Value> object;
    std::optional<std::string> clientVersion;
    // 0 means that no response has been reported.
    int status = 0;
};

// Answers one request with bytes written exactly as given, for a response head no HTTP
// library would make (no Content-Type at all).
class RawHttpResponder {
public:
    // Binds, listens and learns the port before the thread starts, so url() is right as soon as
    // the object exists, and a client that connects before accept is reached waits in the backlog.
    explicit RawHttpResponder(std::string response)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, the port is 0, which has the system pick a free one; getsockname below tells
        // which.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, response = std::move(response)] {
            int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // The head, then as many body bytes as it announces.
            while (request.find("\r\n\r\n") == std::string::npos) {
                // A read can end anywhere, even inside the blank line, so the search runs over
                // everything gathered and not just the newest piece.
                ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::size_t headEnd = request.find("\r\n\r\n");
            std::size_t lengthAt = request.find("Content-Length: ");
            // Becomes the size of the whole request: with the blank line at index 200 and a body
            // of 30 bytes, 200 + 4 + 30 = 234. Body bytes that came along with the head already
            // count towards it.
            std::size_t expected = headEnd == std::string::npos ? 0 : headEnd + 4;
            // A match past headEnd would be body text, not a header. The name with its colon and
            // space is 16 characters long, and stoul stops at the end of the digits.
            if (lengthAt != std::string::npos && lengthAt < headEnd)
                expected += std::stoul(request.substr(lengthAt + 16));
            // The body is read to its end because closing a socket with unread input can reset the
            // connection and cost the client the reply.
            while (request.size() < expected) {
                ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::size_t written = 0;
            // write may take just a part of the data, so each round goes on behind the bytes
            // already sent.
            while (written < response.size()) {
                ssize_t n = ::write(client, response.data() + written, response.size() - written);
                if (n <= 0)
                    break;
                written += static_cast<std::size_t>(n);
            }
            ::close(client);
        });
    }
    ~RawHttpResponder()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // The thread reaches m_listener through this, and destroying a joinable std::thread
        // terminates the program, so the join has to come before the members go.
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/raw"; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// A reply packet as a server would send it: one body on "/N/onResult" (or none), answering the
// next call started.
std::string replyBytes(bool withBody = true)
{
    RemotingPacket packet;
    if (withBody) {
        // The number is read here, not taken: if 8 is next, the target is "/8/onResult", and it
        // stays so until a call starts.
        packet.bodies.push_back({ "/" + std::to_string(AMFRemotingCall::nextResponseNumber()) + "/onResult", "null",
            Value::object(
                "", Dictionary { { "errorVO", Value() }, { "dataVO", Value::dictionary({ { "ok", true } }) } }) });
    }
    auto bytes = packet.write();
    EXPECT_TRUE(bytes.ok());
    // Built from a range, not from a C string, since the packet contains zero bytes.
    return std::string(bytes->begin(), bytes->end());
}

class AMFRemotingCallTest : public test::NetworkFixture {
protected:
    // Runs one call to `url` and waits for its end.
    std::shared_ptr<RecordingCallDelegate> run(const std::string& url, std::size_t maxReplyBytes = 16 << 20)
    {
        auto delegate = std::make_shared<RecordingCallDelegate>();
        auto call = AMFRemotingCall::create();
        call->setDelegate(delegate);
        call->setCommand("test.echo");
        call->setArguments(Value::array({ 1, "two" }));
        // The default of 16 << 20 is 16,777,216 bytes, far above the replies used here; the tests
        // of the limit pass their own.
        call->setMaxReplyBytes(maxReplyBytes);
        call->setURL(url);
        call->start();
        // Holds for calls bound to fail as well: start returns before the outcome is known.
        EXPECT_TRUE(call->isLoading());
        EXPECT_TRUE(waitFor([&] { return delegate->done(); }));
        EXPECT_FALSE(call->isLoading());
        return delegate;
    }
};

// The domain comes last and has a default, so a row names it just for a transport failure.
struct Expectation {
    const char* name;
    std::optional<int> code; // none: the reply is delivered
    std::string domain = AMFRemotingCall::kErrorDomain;
};

TEST_F(AMFRemotingCallTest, ReplyChecksAgainstTheLocalServer)
{
    struct Row {
        Expectation expect;
        std::optional<Json> fault; // the rule, for one request to "test.echo"
    };
    // update lets extra win over keys that fault has set, so a row can change one detail of a
    // standard rule.
    auto rule = [](const char* kind, Json extra = Json::object()) {
        Json made = DevServerHarness::fault(kind, "test.echo", 1);
        made.update(extra);
        return made;
    };
    // The two truncate rows differ in the announced length. With the full length announced, the
    // client sees a connection that ended early; otherwise the HTTP exchange is complete and
    // decoding the packet is what fails.
    const std::vector<Row> rows = {
        { { "normal reply", std::nullopt }, std::nullopt },
        { { "AMF type with status 500", AMFRemotingCall::kErrorStatus }, rule("status") },
        { { "HTML type with status 200", AMFRemotingCall::kErrorContent }, rule("contentType") },
        { { "zero bytes", AMFRemotingCall::kErrorContent }, rule("empty") },
        { { "cut short: undecodable", AMFRemotingCall::kErrorUndecodable },
            rule("truncate", { { "announceFullLength", false } }) },
        { { "cut short: connection lost", 0, AMFRemotingCall::kTransportErrorDomain }, rule("truncate") },
        { { "root not keyed", AMFRemotingCall::kErrorRootNotKeyed }, rule("nonObjectRoot") },
        { { "onStatus body", AMFRemotingCall::kErrorFaultReply }, rule("onStatus") },
        // Every request dropped: libcurl may resend a request whose connection it believed reusable.
        { { "dropped connection", 0, AMFRemotingCall::kTransportErrorDomain }, rule("drop") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expect.name);
        // Without this, the rule of the row before could still apply to this one.
        m_server.clearFaults();
        if (row.fault)
            m_server.addFault(*row.fault);
        auto result = run(m_server.url("/amf"));
        if (!row.expect.code) {
            ASSERT_TRUE(result->object) << (result->error ? result->error->text() : "");
            EXPECT_EQ((*result->object)["dataVO"]["ok"], Value(true));
            EXPECT_FALSE(result->clientVersion);
            continue;
        }
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->domain, row.expect.domain);
        // Codes of transport errors are not compared, so the 0 in those rows has no meaning.
        if (row.expect.domain == AMFRemotingCall::kErrorDomain) {
            EXPECT_EQ(result->error->code, *row.expect.code) << result->error->text();
        }
        if (row.fault && (*row.fault)["kind"] == "status") {
            EXPECT_EQ(result->error->userInfo["statusCode"], Value(500));
        }
    }
}

TEST_F(AMFRemotingCallTest, ReplyChecksOfScriptedResponses)
{
    // Shapes the local server does not make: an HTML page with status 500, a reply with no
    // Content-Type at all (written by hand), a packet without bodies, a reply over the limit.
    LoopbackServer loopback;
    loopback.setReply(
        "/html500", LoopbackServer::Reply::text("<html>oops</html>", 500).withBody("<html>oops</html>", "text/html"));
    loopback.setReply("/nobody",
        LoopbackServer::Reply::text(replyBytes(false)).withBody(replyBytes(false), AMFRemotingCall::kContentType));
    loopback.setReply(
        "/large", LoopbackServer::Reply::text(replyBytes()).withBody(replyBytes(), AMFRemotingCall::kContentType));
    // A chunked reply announces no total length, so the limit must be noticed as data comes in:
    // with a limit of 16, the first piece of 10 bytes fits and the second goes over.
    loopback.setReply(
        "/large-chunked", LoopbackServer::Reply::chunked({ replyBytes().substr(0, 10), replyBytes().substr(10) }));

    auto html = run(loopback.url("/html500"));
    ASSERT_TRUE(html->error);
    EXPECT_EQ(html->error->code, AMFRemotingCall::kErrorContent); // no status test after the type failed
    EXPECT_NE(html->error->description.find("no application/x-amf data at URL"), std::string::npos);
    // The delegate learns the status even though the reply is turned down for its type.
    EXPECT_EQ(html->status, 500);

    // Built here and not with the replies above, because the call to "/html500" has taken a number
    // since, and this body must name the one the next call takes.
    const std::string body = replyBytes();
    // "Connection: close" matches the responder, which closes after its one reply.
    RawHttpResponder untypedServer(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    auto untyped = run(untypedServer.url());
    ASSERT_TRUE(untyped->object) << (untyped->error ? untyped->error->text() : "");
    EXPECT_EQ((*untyped->object)["dataVO"]["ok"], Value(true));

    auto nobody = run(loopback.url("/nobody"));
    ASSERT_TRUE(nobody->error);
    EXPECT_EQ(nobody->error->code, AMFRemotingCall::kErrorNoBody);

    // The packet is longer than 16 bytes by its target string and fixed fields alone, so its size
    // decides before its content can.
    auto large = run(loopback.url("/large"), 16);
    ASSERT_TRUE(large->error);
    EXPECT_EQ(large->error->code, AMFRemotingCall::kErrorTooLarge);
    auto chunked = run(loopback.url("/large-chunked"), 16);
    ASSERT_TRUE(chunked->error);
    EXPECT_EQ(chunked->error->code, AMFRemotingCall::kErrorTooLarge);
}

TEST_F(AMFRemotingCallTest, StatusErrorDescriptionMasksTheSignedQuery)
{
    m_server.addFault(DevServerHarness::fault("status", "test.echo", 1));
    auto result = run(m_server.url("/amf?device_id=abcdef&mb_sig_user=12345&mb_sig_nonce=beef&tz=0"));
    ASSERT_TRUE(result->error);
    // The checks look for the values, not the field names: these three must be gone from the text,
    // while tz=0 shows that the rest of the query stays readable.
    EXPECT_EQ(result->error->description.find("abcdef"), std::string::npos);
    EXPECT_EQ(result->error->description.find("12345"), std::string::npos);
    EXPECT_EQ(result->error->description.find("beef"), std::string::npos);
    EXPECT_NE(result->error->description.find("tz=0"), std::string::npos);
}

TEST_F(AMFRemotingCallTest, PacketCarriesCommandArgumentsHeadersAndCounter)
{
    auto delegate = std::make_shared<RecordingCallDelegate>();
    auto call = AMFRemotingCall::create();
    call->setDelegate(delegate);
    call->setCommand("test.echo");
    call->setArguments(Value::array({ 7, "x" }));
    call->setValueForAMFHeaderField(Value("1"), "gameVersion", false);
    call->setValueForAMFHeaderField(Value("2"), "gameVersion", false); // replaces in place
    call->setValueForAMFHeaderField(Value("-1"), "clientSSTS", false);
    call->setURL(m_server.url("/amf"));
    // Read before start, which takes the number. If it is 12, the call gets 12 and the counter
    // then stands at 13; a second start that took effect would leave it at 14.
    std::int32_t expected = AMFRemotingCall::nextResponseNumber();
    call->start();
    call->start(); // a loading call does not start again
    ASSERT_TRUE(waitFor([&] { return delegate->done(); }));
    EXPECT_EQ(call->responseNumber(), expected);
    EXPECT_EQ(AMFRemotingCall::nextResponseNumber(), expected + 1);
    auto requests = m_server.gatewayRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The target replyBytes writes is this string with "/onResult" added.
    EXPECT_EQ(requests[0]["response"], "/" + std::to_string(expected));
    EXPECT_EQ(requests[0]["arguments"], Json::parse(R"([7, "x"])"));
    EXPECT_EQ(requests[0]["amfHeaders"], Json::parse(R"({"gameVersion": "2", "clientSSTS": "-1"})"));
    EXPECT_EQ(requests[0]["headers"].value("Content-Type", ""), "application/x-amf");
    EXPECT_EQ(requests[0]["headers"].value("User-Agent", ""), AMFRemotingCall::kUserAgent);

    // The "ClientVersions" reply header reaches the delegate with the data.
    m_server.setClientVersions("1.3");
    call->start();
    // The object of the first reply would make done() true at once, and the wait would end before
    // the second reply came.
    delegate->object.reset();
    ASSERT_TRUE(waitFor([&] { return delegate->done(); }));
    EXPECT_EQ(delegate->clientVersion, "1.3");
    // A finished call can be started again, and takes a new number for it.
    EXPECT_EQ(call->responseNumber(), expected + 1);
}

TEST_F(AMFRemotingCallTest, CancelledCallTellsNothing)
{
    Json rule = DevServerHarness::fault("none", "test.echo", 1);
    // The held reply keeps the call under way for as long as the test needs.
    rule["hold"] = true;
    m_server.addFault(rule);
    auto delegate = std::make_shared<RecordingCallDelegate>();
    auto call = AMFRemotingCall::create();
    call->setDelegate(delegate);
    call->setCommand("test.echo");
    call->setURL(m_server.url("/amf"));
    call->start();
    // Waits until the request is at the server, so the cancel meets a call in mid-exchange and not
    // one that has yet to send.
    ASSERT_TRUE(waitFor([&] { return m_server.heldCount() == 1; }));
    call->cancel();
    EXPECT_FALSE(call->isLoading());
    // Released after the cancel, the reply gets its chance to arrive late.
    m_server.releaseAll();
    advance(120); // past any timeout
    // The predicate stays false, so the loop runs out its 0.2 seconds, time for a late reply to
    // come in.
    loop().runUntil([] { return false; }, 0.2);
    EXPECT_FALSE(delegate->done());
}

} // namespace
} // namespace tessaly
