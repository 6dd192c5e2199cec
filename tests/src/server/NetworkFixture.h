#pragma once

#include "foundation/NotificationCenter.h"
#include "server/NetController/IResourceLoadDescriptor.h"
#include "server/boot/StartupDone.h"
#include "src/server/DevServerHarness.h"
#include "src/server/GatewayFixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// What a content download reported.
class RecordingDescriptor : public IResourceLoadDescriptor {
public:
    void onLoadSuccess(std::vector<std::uint8_t> received) override { bytes = std::move(received); }
    void onLoadFailure(LoadFailure why) override
    {
        failure = why;
        cancelled = why == LoadFailure::Cancelled;
    }
    bool done() const { return bytes.has_value() || cancelled.has_value(); }

    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<bool> cancelled; // set on failure
    std::optional<LoadFailure> failure;
};

// The gateway against the local game server: the bundle names it as the "local" environment.
class NetworkFixture : public GatewayFixture {
protected:
    NetworkFixture() { useLocalBundle("com.tessaly.game", "1.2.5"); }

    void useLocalBundle(const std::string& bundleId, const std::string& version)
    {
        useBundle(Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", m_server.environmentUrl() },
            { "CFBundleVersion", version }, { "CFBundleIdentifier", bundleId } }));
    }

    // Waits (in real time, bounded) while the run loop serves the network.
    bool waitFor(const std::function<bool()>& predicate, double seconds = 15)
    {
        return loop().runUntil(predicate, seconds);
    }

    // Start-up phase 0 as the start-up starts it: its report counts in m_initialLoaded.
    void startLogin()
    {
        m_net->reportFirstMetaData(StartupDone([this] { ++m_initialLoaded; }));
        m_net->onDesync(false);
    }

    // Start-up phase 0 through the meta data.
    void startUp()
    {
        int before = m_initialLoaded;
        startLogin();
        ASSERT_TRUE(waitFor([&] { return m_initialLoaded > before; }));
    }

    // Lets the loop run until the controller has no running call.
    bool settle()
    {
        return waitFor([&] { return m_net->runningCallCount() == 0; });
    }

    // The server's faults that leave a call without a usable reply: (name, fault kind).
    static const std::vector<std::pair<const char*, const char*>>& unusableReplyFaults()
    {
        static const std::vector<std::pair<const char*, const char*>> faults = {
            { "status 500", "status" },
            { "HTML content type", "contentType" },
            { "zero bytes", "empty" },
            { "truncated", "truncate" },
            { "root not a keyed object", "nonObjectRoot" },
            { "onStatus body", "onStatus" },
            { "dropped connection", "drop" },
        };
        return faults;
    }

    // A fresh gateway through the meta data, with no faults and an empty request log.
    void restartClean()
    {
        resetGateway();
        m_popups->clear();
        m_server.clearFaults();
        m_server.clearLog();
        startUp();
    }

    static int responseNumber(const nlohmann::json& entry)
    {
        std::string response = entry.value("response", "");
        return response.size() > 1 ? std::stoi(response.substr(1)) : -1;
    }

    DevServerHarness m_server;
    int m_initialLoaded = 0;
};

} // namespace tessaly::test
