// The content stream against a hostile content server: a body that never ends, and a server that
// takes the request and never answers. Each asset fails through its own failure path, soon.

#include "AssetFixture.h"

#include "AssetManager/ResourceLoadDescriptor.h"
#include "server/NetController/NetController.h"
#include "server/ServerSession.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace tessaly::test {
namespace {

constexpr std::size_t kCapBytes = std::size_t { 4 } << 20;

struct HostileContentCase {
    const char* what;
    nlohmann::json fault; // on /cdn/art.bin
    const char* line; // what the console says
    double gameSeconds; // the clock's time by which the asset has failed
    std::size_t tries; // requests the server saw
};

// A case prints as its name, so its tests keep their names from run to run.
void PrintTo(const HostileContentCase& c, std::ostream* os)
{
    *os << c.what;
}

const HostileContentCase kCases[] = {
    // Past the download cap: the transfer stops there, and no try follows.
    { "EndlessBody", { { "kind", "endless" } }, "past the download cap of 4194304 bytes", 0, 1 },
    // A time-out gets one more try after its back-off, not the class's four.
    { "StalledServer", { { "kind", "none" }, { "hold", true } }, nullptr, 60 + 4 + 60, 2 },
};

class HostileContent : public DevServerFixture, public ::testing::WithParamInterface<HostileContentCase> {
protected:
    void SetUp() override
    {
        DevServerFixture::SetUp();
        // The cap as a setting, 4 MB: the row then tests the cap, not how fast a loaded machine
        // moves the default's 64 MB.
        ServerSettings settings;
        settings.contentMaxBytes = kCapBytes;
        m_serverSession.emplace(ServerSession::Parts { .net = std::make_shared<NetController>(settings) });
        m_manager
            = std::make_unique<ResourceStreamManager>(std::make_shared<FixedAddressContent>(server().url("/cdn")));
    }
    void TearDown() override
    {
        m_manager.reset();
        NetController::instance()->cancelAllRequests();
        m_serverSession.reset();
        DevServerFixture::TearDown();
    }

    TempHome m_home;
    ScopedResources m_resources;
    std::unique_ptr<ResourceStreamManager> m_manager;

private:
    std::optional<ServerSession> m_serverSession;
};

TEST_P(HostileContent, TheAssetFailsInTime)
{
    const HostileContentCase& c = GetParam();
    ConsoleCapture console;
    ASSERT_TRUE(server().writeContentFile("art.bin", "a small asset").ok());
    nlohmann::json rule = c.fault;
    rule["path"] = "/cdn/art.bin";
    ASSERT_TRUE(server().addFault(rule).ok());

    Listener listener;
    // Class 1: four tries for a failure that may pass.
    m_manager->stream("/art.bin", 1, false, listener.success(), listener.failure());
    const auto started = std::chrono::steady_clock::now();
    double seconds = 0;
    while (listener.calls.empty() && seconds <= c.gameSeconds) {
        // Real time serves the transfer; the clock moves the time-outs and back-offs.
        loop().runUntil(
            [&] {
                m_manager->update();
                return !listener.calls.empty();
            },
            // Without the clock, real time carries the whole transfer.
            c.gameSeconds > 0 ? 0.02 : 90);
        if (!listener.calls.empty())
            break;
        advance(1);
        seconds += 1;
    }
    ASSERT_EQ(listener.failures(), 1u) << "no failure after " << seconds << " s";
    EXPECT_EQ(listener.successes(), 0u);
    EXPECT_LE(seconds, c.gameSeconds);
    EXPECT_EQ(m_manager->descriptorFor("/art.bin")->getStatus(), ResourceLoadDescriptor::LOAD_FAILED);
    // A guard against a hang only.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(120));
    if (c.line) {
        EXPECT_TRUE(console.contains(LogLevel::Warning, c.line)) << c.line;
    }
    auto tries = server().requestsTo("/cdn/art.bin");
    ASSERT_TRUE(tries.ok());
    EXPECT_EQ(tries->size(), c.tries);
    server().releaseAll();
}

INSTANTIATE_TEST_SUITE_P(Content, HostileContent, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<HostileContentCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tessaly::test
