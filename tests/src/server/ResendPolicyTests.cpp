// Which failed calls are sent again: plain reads keep their two resends; a command that spends or
// grants anything is never sent twice once its request may have reached the server, fails at once
// through its caller's failure path, and is followed by a refresh of the player record.

#include "server/ErrorVO.h"
#include "server/NetController/ResendPolicy.h"
#include "server/player/UserInfoAction.h"
#include "src/server/NetworkFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaly {
namespace {

using test::DelegateLog;
using test::DevServerHarness;
using test::RecordingDelegate;
using Kind = RecordingPopupPresenter::Kind;
using Json = nlohmann::json;

// The last six rows lie outside the table, so the command's spelling decides. The method must
// begin with "get" after a dot: "test.get" reads, while "getVO" has no dot and "user.forget" only
// contains "get", so both count as writes, as does an empty name.
TEST(ResendPolicyTest, TheCommandTableDecidesAndAnotherCommandGoesByItsMethod)
{
    // The flag is the expected answer of isPlainRead. It is about resending, not only about what a
    // name suggests: "start_scene.loadblitz" counts as a read here, "start_scene.start" does not.
    const std::pair<const char*, bool> rows[] = {
        { "bootstrap.load", true },
        { "user.getVO", true },
        { "service_meta.get_meta_data", true },
        { "service_Meta_Core.get_meta_data", true },
        { "museum.get_decorations", true },
        { "stories.get_stories", true },
        { "friends.getAllFriends", true },
        { "requests.get", true },
        { "museum.load", true },
        { "start_scene.load", true },
        { "start_scene.loadblitz", true },
        { "shop.buyItems", false },
        { "shop.sellItem", false },
        { "museum.instantFinishWonder", false },
        { "scene_progress.store", false },
        { "scene_progress.end", false },
        { "start_scene.start", false },
        { "user.useEnergyCans", false },
        { "newspaper.updateDailyBonusCount", false },
        { "credit.appStorePurchase", false },
        { "quest.collect", false },
        { "error.logClientError", false },
        { "user.mapSecondarySNUser", false },
        { "user.registerDeviceToken", false },
        // Outside the table (the network tests' own commands): a "get" method reads.
        { "test.getEcho", true },
        { "test.get", true },
        { "test.buy", false },
        { "getVO", false }, // no service part
        { "user.forget", false },
        { "", false },
    };
    // EXPECT rather than ASSERT, so one wrong row doesn't hide the rows after it; the message
    // names the command.
    for (const auto& [command, read] : rows)
        EXPECT_EQ(ResendPolicy::isPlainRead(command), read) << command;
}

TEST(ResendPolicyTest, OnlyFailuresBeforeTheRequestLeftLetAWriteGoAgain)
{
    // An error is identified by its domain together with its code, so each helper fixes one
    // domain. A transport code is the UrlError kind as an integer.
    const auto transport = [](UrlError::Kind kind) {
        return CallError { AMFRemotingCall::kTransportErrorDomain, static_cast<int>(kind), "x", {} };
    };
    // This domain alone doesn't prove that a request left: kErrorEncoding is raised before
    // sending, while the other codes used below need a reply.
    const auto reply = [](int code) { return CallError { AMFRemotingCall::kErrorDomain, code, "x", {} }; };
    // The flag means "may have reached the server". A time-out or a lost connection counts as
    // reached, because the server may have acted on the request although no answer came back.
    const std::pair<const char*, std::pair<CallError, bool>> rows[] = {
        { "connection refused", { transport(UrlError::Kind::CannotConnect), false } },
        { "handshake failed", { transport(UrlError::Kind::SecureConnectionFailed), false } },
        { "bad address", { transport(UrlError::Kind::BadUrl), false } },
        { "request not encodable", { reply(AMFRemotingCall::kErrorEncoding), false } },
        { "timed out", { transport(UrlError::Kind::TimedOut), true } },
        { "connection lost", { transport(UrlError::Kind::ConnectionLost), true } },
        { "too many redirects", { transport(UrlError::Kind::TooManyRedirects), true } },
        { "other transport failure", { transport(UrlError::Kind::Other), true } },
        { "HTTP status", { reply(AMFRemotingCall::kErrorStatus), true } },
        { "wrong content", { reply(AMFRemotingCall::kErrorContent), true } },
        { "undecodable", { reply(AMFRemotingCall::kErrorUndecodable), true } },
        { "fault body", { reply(AMFRemotingCall::kErrorFaultReply), true } },
        { "too large", { reply(AMFRemotingCall::kErrorTooLarge), true } },
    };
    for (const auto& [name, row] : rows) {
        SCOPED_TRACE(name);
        const auto& [error, reached] = row;
        EXPECT_EQ(ResendPolicy::mayHaveReachedServer(error), reached);
        // For a write the two answers are opposites. "timed out" has reached = true, so
        // shop.buyItems must not go again; "connection refused" has false, so it may.
        EXPECT_EQ(ResendPolicy::mayResend("shop.buyItems", error), !reached);
        // A plain read may be resent after every failure in the table, since repeating it changes
        // nothing on the server.
        EXPECT_TRUE(ResendPolicy::mayResend("user.getVO", error));
    }
}

class ResendPolicyNetworkTest : public test::NetworkFixture {
protected:
    // The action is registered here so that the refresh following an unconfirmed write can run and
    // send its own request, which the tests count.
    ResendPolicyNetworkTest()
    {
        m_actions->registerAction<UserInfoAction>(UserInfoAction::kClassName);
        // The server answers the player record from the state it seeds from the bootstrap record.
        m_server.writeReply("bootstrap.load",
            { { "dataVO",
                { { "user", { { "uid", "10001" }, { "ingame_cash", "5000" } } },
                    { "museum_decorations", Json::array() }, { "user_inventory", Json::array() },
                    { "decoration_definitions", Json::array() } } } });
    }

    // A port on this machine that nothing listens on.
    static int closedPort()
    {
        // The socket is bound but never put into listening, and it is closed before the port is
        // returned, so a connection to that port is refused at once instead of timing out.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The chosen port has to be read back, as `address` still holds 0 after the bind.
        EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        ::close(fd);
        return ntohs(address.sin_port);
    }
};

TEST_F(ResendPolicyNetworkTest, AWriteThatMayHaveArrivedFailsOnceAndTheRecordIsRefreshed)
{
    // A copy, because the shared list is const and the held request is a case of this test alone.
    auto rows = unusableReplyFaults();
    rows.emplace_back("no reply in time", "hold");
    for (const auto& [name, kind] : rows) {
        SCOPED_TRACE(name);
        // Each row needs its own start: the request counts below are exact, and the call to
        // restartClean also clears faults, so the new fault must be added after it.
        restartClean();
        m_server.addFault(DevServerHarness::fault(kind, "test.buy", 1));
        auto log = std::make_shared<DelegateLog>();
        runEcho(5, std::make_shared<RecordingDelegate>(log), "test.buy");
        // A held request gives no failure by itself. Waiting until the server holds it proves that
        // it arrived; only then is the clock moved on to run out the time-out.
        if (std::string(kind) == "hold") {
            ASSERT_TRUE(waitFor([&] { return m_server.heldCount() == 1; }));
            advance(60);
        }
        ASSERT_TRUE(waitFor([&] { return log->failed.size() == 1; }));
        // The refresh is a separate request that may still be on its way when the delegate hears
        // of the failure, so it gets its own wait.
        ASSERT_TRUE(waitFor([&] { return m_server.gatewayRequestsFor(UserInfoAction::kCommand).size() == 1; }));
        // With no call left running, a wrongly repeated write would have been sent by now and
        // would show in the count below.
        EXPECT_TRUE(settle());
        m_server.releaseAll();
        EXPECT_EQ(m_server.gatewayRequestsFor("test.buy").size(), 1u);
        EXPECT_TRUE(log->completed.empty());
        // Checked again after settling: the earlier wait stopped at the first report, and a second
        // one could have followed.
        ASSERT_EQ(log->failed.size(), 1u);
        EXPECT_EQ(log->failed[0].first, 5);
        EXPECT_EQ(log->failed[0].second["errorVO"]["errCode"], Value(ErrorVO::kUnconfirmedWrite));
        // Not the connection error: sending goes on, nothing is held, and the caller that did not
        // claim the failure gets the server-trouble notice the record asks for.
        EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 0u);
        EXPECT_EQ(m_popups->count(Kind::ByClassName), 1u);
        EXPECT_TRUE(m_net->canSend());
        EXPECT_EQ(m_net->heldCallCount(), 0u);
        // The refresh came after the failed write.
        auto gateway = m_server.gatewayRequests();
        // Guards back() and expects at least the write and its refresh; the log also holds the
        // start-up's requests.
        ASSERT_GE(gateway.size(), 2u);
        EXPECT_EQ(gateway.back()["command"], UserInfoAction::kCommand);
    }
}

TEST_F(ResendPolicyNetworkTest, AWriteRefusedBeforeSendingIsResentAsBefore)
{
    // Start-up must finish against the real gateway first, because every later call goes to the
    // refusing address.
    startUp();
    const int port = closedPort();
    // The controller signs the gateway address; point the signing at a port that refuses.
    struct RefusedSource : IServerParametersSource {
        int port;
        explicit RefusedSource(int p)
            : port(p)
        {
        }
        // The argument is ignored, so whatever address is to be signed, the call goes to the
        // closed port.
        std::string getParametersURL(std::string_view) override
        {
            return "http://127.0.0.1:" + std::to_string(port) + "/amf?sn_type=iphone";
        }
    };
    // Starting from the services in effect keeps all of them except the signing, which is the only
    // one replaced.
    ServerServices services = ServerServices::current();
    services.parameters = std::make_shared<RefusedSource>(port);
    m_serverSession->objects().services = services;

    auto log = std::make_shared<DelegateLog>();
    runEcho(6, std::make_shared<RecordingDelegate>(log), "test.buy");
    // The popup is the sign to wait for, since a held call reports nothing to its delegate.
    ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
    // Three refused tries end as every transport failure does: the popup, the call held.
    EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);
    EXPECT_TRUE(log->failed.empty());
    EXPECT_EQ(m_net->heldCallCount(), 1u);
    EXPECT_FALSE(m_net->canSend());
    // No refresh is needed: the write never reached the server, so the player record can't have
    // changed.
    EXPECT_TRUE(m_server.gatewayRequestsFor(UserInfoAction::kCommand).empty());
}

TEST_F(ResendPolicyNetworkTest, TheHostedEnvironmentListIsASetting)
{
    // "local" reads the bundle's own address; every other value, or none, the hosted list.
    ServerSettings settings;
    // Both addresses lead to the test server but to different paths, so the request log tells
    // which one was chosen.
    settings.hostedEnvironmentURL = m_server.environmentUrl();
    const std::pair<const char*, bool> rows[] = {
        { "qa", true },
        { "prod", true },
        { nullptr, true },
        { "local", false },
    };
    for (const auto& [environment, hosted] : rows) {
        SCOPED_TRACE(environment ? environment : "absent");
        // The bundle's own address is present in every row, so a hosted row also proves that it is
        // ignored.
        Value info = Value::dictionary({ { "local_plist_url", m_server.url("/cdn/none.plist") },
            { "CFBundleVersion", "1.2.5" }, { "CFBundleIdentifier", "com.tessaly.game" } });
        // For the null row the key stays out of the bundle altogether, which differs from an empty
        // value.
        if (environment)
            info.set("tsl_env", environment);
        useBundle(info);
        resetGateway(settings);
        m_popups->clear();
        m_server.clearLog();
        // The counter keeps growing from row to row, so success is a rise above this value, not a
        // fixed number.
        const int before = m_initialLoaded;
        // Not startUp(), which asserts that the meta data arrives; the "local" row is meant to
        // stop before that.
        startLogin();
        if (hosted) {
            ASSERT_TRUE(waitFor([&] { return m_initialLoaded > before; }));
            EXPECT_TRUE(m_popups->popups().empty());
            EXPECT_EQ(m_net->getGatewayURL(), m_server.url("/amf"));
        } else {
            EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);
        }
        auto requests = m_server.requests();
        // Stops the test before requests[0] would read from an empty log.
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0]["path"], hosted ? "/environment.plist" : "/cdn/none.plist");
    }
}

} // namespace
} // namespace tessaly
