// The gateway against a hostile game server: start-up fetches whose bodies never end and a server
// that takes requests and never answers. Each ends in the connection popup, soon.

#include "src/server/NetworkFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;
using Kind = RecordingPopupPresenter::Kind;

struct HostileServerCase {
    const char* what;
    const char* path; // where the fault applies
    const char* kind; // the fault's kind; "none" with `hold` stalls the request
    bool hold;
    const char* line; // what the console says, when the fault shows there
    double gameSeconds; // the clock's time by which the popup shows
    std::size_t gatewayTries; // remoting requests the server saw
};

// A case prints as its name, so its tests keep their names from run to run.
void PrintTo(const HostileServerCase& c, std::ostream* os)
{
    *os << c.what;
}

const HostileServerCase kCases[] = {
    { "EndlessEnvironmentList", "/environment.plist", "endless", false,
        "environment configuration unreadable: The reply is larger than 524288 bytes.", 0, 0 },
    { "EndlessGatewayLookup", "/gateway", "endless", false,
        "gateway lookup failed: The reply is larger than 524288 bytes.", 0, 0 },
    // The meta data is a read: it is sent again once after its time-out, not twice.
    { "StalledGateway", "/amf", "none", true, nullptr, 120, 2 },
};

class HostileServer : public NetworkFixture, public ::testing::WithParamInterface<HostileServerCase> { };

TEST_P(HostileServer, EndsInTheConnectionPopupInTime)
{
    const HostileServerCase& c = GetParam();
    ConsoleCapture console;
    Json rule { { "kind", c.kind }, { "path", c.path } };
    if (c.hold)
        rule["hold"] = true;
    m_server.addFault(rule);

    const auto started = std::chrono::steady_clock::now();
    m_net->onDesync(false);
    double seconds = 0;
    while (m_popups->popups().empty() && seconds <= c.gameSeconds) {
        loop().runUntil([] { return false; }, 0.02); // lets a resend reach the server
        advance(1);
        seconds += 1;
    }
    ASSERT_EQ(m_popups->count(Kind::ServiceCallError), 1u) << "no popup after " << seconds << " s";
    EXPECT_LE(seconds, c.gameSeconds);
    if (c.hold) {
        EXPECT_GT(seconds, m_net->settings().remotingTimeoutSeconds) << "one resend first";
    }
    // A guard against a hang only: the fetch time-out (60 s) is what the fault used to wait for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    if (c.line) {
        EXPECT_TRUE(console.contains(LogLevel::Error, c.line)) << c.line;
    }
    EXPECT_EQ(m_server.gatewayRequests().size(), c.gatewayTries);
    m_server.releaseAll();
}

INSTANTIATE_TEST_SUITE_P(Network, HostileServer, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<HostileServerCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tessaly::test
