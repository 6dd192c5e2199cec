// The gateway against a game server that answers its calls in ways no call may take: a redirect of
// the call's POST to another address (a second local server), a reply addressed to another call,
// and a reply dripped a byte a second. Each is a failed call through the gateway's own failure
// path: a read is sent again and ends in the connection popup, a write is reported unconfirmed;
// the call never reaches the other address and no other call's reply is taken as its answer.

#include "src/server/NetworkFixture.h"

#include "amf/RemotingPacket.h"
#include "server/ErrorVO.h"
#include "server/NetController/AMFRemotingCall.h"
#include "server/NetController/IServerParametersSource.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly::test {
namespace {

using Kind = RecordingPopupPresenter::Kind;

// Every call after the start goes to one address: the hostile gateway's.
class RoutedParameters : public IServerParametersSource {
public:
    explicit RoutedParameters(std::string address)
        : m_address(std::move(address))
    {
    }
    std::string getParametersURL(std::string_view) override { return m_address; }

private:
    std::string m_address;
};

// A reply to the call numbered `number`, as the server writes it; `padding` makes it longer.
std::string replyTo(std::int32_t number, std::size_t padding = 0)
{
    RemotingPacket packet;
    packet.bodies.push_back({ "/" + std::to_string(number) + "/onResult", "null",
        Value::object("",
            Dictionary { { "errorVO", Value() },
                { "dataVO", Value::dictionary({ { "real_cash", 50 }, { "note", std::string(padding, 'x') } }) } }) });
    auto bytes = packet.write();
    EXPECT_TRUE(bytes.ok());
    return std::string(bytes->begin(), bytes->end());
}

LoopbackServer::Reply amf(std::string bytes)
{
    return LoopbackServer::Reply::text("").withBody(std::move(bytes), AMFRemotingCall::kContentType);
}

class GatewayRepliesHostile : public NetworkFixture {
protected:
    // The start goes to the local game server; every call after it to the hostile gateway.
    void SetUp() override { restart(); }
    void restart()
    {
        if (m_net)
            m_net->cancelAllRequests();
        m_serverSession->objects().services->parameters = m_parameters;
        resetGateway();
        m_popups->clear();
        m_console.clear();
        m_log->completed.clear();
        m_log->failed.clear();
        startUp();
        m_serverSession->objects().services->parameters = std::make_shared<RoutedParameters>(m_gateway.url("/amf"));
    }
    std::string connectionText()
    {
        // The edition's words: its language folder decides, not the device's country.
        return NetController::connectionErrorText(
            m_net->isDataSourceAvailable(), ProgramRegion::languageFolder() == "zh_cn/");
    }

    // The commands the hostile gateway was sent, in order.
    std::vector<std::string> commandsSent() const
    {
        std::vector<std::string> commands;
        for (const auto& request : m_gateway.requests()) {
            auto packet = RemotingPacket::read(
                std::span(reinterpret_cast<const std::uint8_t*>(request.body.data()), request.body.size()));
            commands.push_back(packet.ok() && !packet->bodies.empty() ? packet->bodies.front().target : "?");
        }
        return commands;
    }
    std::size_t sent(const std::string& command) const
    {
        const auto commands = commandsSent();
        return std::size_t(std::count(commands.begin(), commands.end(), command));
    }

    // Lets the loop serve the network for a moment of real time, then the clock on by `seconds`.
    void step(double seconds)
    {
        loop().runUntil([] { return false; }, 0.02);
        advance(seconds);
    }

    LoopbackServer m_gateway;
    std::shared_ptr<DelegateLog> m_log = std::make_shared<DelegateLog>();
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>(m_log);
};

// A 307 keeps the POST and its body (a purchase's receipt) on the way to wherever it points: the
// gateway sends its calls to its own server alone. The redirect turned the call away unread, so
// it is sent again, read or write, and then held for later behind the connection popup.
TEST_F(GatewayRepliesHostile, ARedirectOfTheCallIsNotFollowedToAnotherAddress)
{
    LoopbackServer elsewhere;
    elsewhere.setReply("/amf", amf(replyTo(AMFRemotingCall::nextResponseNumber())));
    for (const int status : { 307, 308, 302 }) {
        SCOPED_TRACE(status);
        restart();
        m_gateway.setReply("/amf", LoopbackServer::Reply::redirect(status, elsewhere.url("/amf")));
        const std::string command = "test.credit" + std::to_string(status);
        runEcho(status, m_delegate, command, Value::array({ "receipt-data" }));
        ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
        EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);
        EXPECT_EQ(sent(command), 1u + NetController::kMaxResends);
        EXPECT_EQ(elsewhere.requestCount(), 0u) << "the receipt went to another address";
        EXPECT_TRUE(m_log->completed.empty());
        EXPECT_EQ(m_net->heldCallCount(), 1u) << "kept to be sent again";
        EXPECT_TRUE(m_console.contains(LogLevel::Warning, command + " is not sent on to"));
        EXPECT_EQ(m_popups->popups().front().message, connectionText());
    }
}

// A reply addressed to another call, or the reply of the call before, is no answer to this one:
// refused with a warning through the call's failure path. A read is sent again; a write that may
// have reached the server is reported unconfirmed, never credited with another call's figures.
TEST_F(GatewayRepliesHostile, AReplyAddressedToAnotherCallIsNotTakenAsItsAnswer)
{
    struct Case {
        const char* label;
        std::int32_t offset; // from the number of the call's first try
        const char* command;
    };
    const Case cases[] = {
        { "misaddressed, a read", 9000, "test.getCredit" },
        { "the previous call's reply, a read", -1, "test.getCredit" },
        { "misaddressed, a write", 9000, "test.credit" },
        { "the previous call's reply, a write", -1, "test.credit" },
    };
    int actionId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        restart();
        m_gateway.setReply("/amf", amf(replyTo(AMFRemotingCall::nextResponseNumber() + c.offset)));
        const std::size_t before = sent(c.command);
        runEcho(++actionId, m_delegate, c.command);
        const bool read = std::string(c.command).find(".get") != std::string::npos;
        if (read) {
            ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
            EXPECT_EQ(sent(c.command) - before, 1u + NetController::kMaxResends);
            EXPECT_EQ(m_net->heldCallCount(), 1u);
        } else {
            ASSERT_TRUE(waitFor([&] { return !m_log->failed.empty(); }));
            EXPECT_EQ(sent(c.command) - before, 1u) << "a write is not sent again at once";
            EXPECT_EQ(m_log->failed.front().second["errorVO"]["errCode"].asInt(), ErrorVO::kUnconfirmedWrite);
        }
        EXPECT_TRUE(m_log->completed.empty()) << "taken as the call's answer";
        EXPECT_TRUE(m_console.contains(LogLevel::Warning, "it is not taken"));
    }
}

// A reply dripped a byte a second makes progress all the time, so no wait without progress ends
// it: the whole reply has a bound of its own from the request, on the game's clock. A read that
// met it once is sent once more, then the player sees the connection popup.
TEST_F(GatewayRepliesHostile, ADrippedReplyFailsAtItsBoundOnTheGamesClock)
{
    const double bound = m_net->settings().remotingReplySeconds;
    // Longer than the bound at a byte a second, and the first try's number on it.
    const std::string whole = replyTo(AMFRemotingCall::nextResponseNumber(), std::size_t(bound) * 2);
    std::vector<std::string> bytes;
    for (char byte : whole)
        bytes.emplace_back(1, byte);
    auto drip = LoopbackServer::Reply::chunked(bytes, true);
    drip.contentType = AMFRemotingCall::kContentType;
    m_gateway.setReply("/amf", drip);

    runEcho(1, m_delegate, "test.getDrip");
    ASSERT_TRUE(waitFor([&] { return sent("test.getDrip") == 1; }));
    double seconds = 0;
    while (m_popups->popups().empty() && seconds <= 3 * bound) {
        m_gateway.release();
        step(1);
        seconds += 1;
        if (seconds == bound - 1) {
            EXPECT_EQ(sent("test.getDrip"), 1u) << "failed before its bound";
        }
    }
    ASSERT_EQ(m_popups->count(Kind::ServiceCallError), 1u) << "no popup after " << seconds << " s";
    EXPECT_LE(seconds, 2 * bound + 1) << "two tries, each cut at the bound";
    EXPECT_EQ(sent("test.getDrip"), 2u) << "a try cut at its bound is sent once more, not twice";
    EXPECT_TRUE(m_log->completed.empty());
    EXPECT_EQ(m_net->heldCallCount(), 1u) << "kept to be sent again";
    EXPECT_EQ(m_popups->popups().front().message, connectionText());
    m_net->cancelAllRequests();
}

} // namespace
} // namespace tessaly::test
