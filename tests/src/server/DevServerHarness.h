#pragma once

#include "support/DevServerFixture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::test {

// The local game server (tests/support's DevServerProcess) on a free port over a temporary
// content folder holding the replies the gateway tests need, with a fixed server clock. Each
// helper checks that the control endpoint answered.
class DevServerHarness {
public:
    using Json = nlohmann::json;
    static constexpr std::int64_t kServerTime = 1300000000;

    explicit DevServerHarness(std::string salt = {});

    std::string url(const std::string& path) const { return m_process.url(path); }
    std::string environmentUrl() const { return m_process.environmentUrl(); }

    // Writes replies/<command>.json (the JSON form of AMF values).
    void writeReply(const std::string& command, const Json& members);
    void writeContent(const std::string& key, const std::string& bytes);

    // A fault rule in the server's JSON form: {"kind", "command", "times"}.
    static Json fault(const std::string& kind, const std::string& command, int times = 0);
    void addFault(const Json& rule);
    void clearFaults();
    std::size_t heldCount();
    void releaseAll();
    void setClientVersions(std::optional<std::string> versions);
    void clearLog();

    // Every request, gateway requests (POST /amf), and those of one command, oldest first.
    std::vector<Json> requests();
    std::vector<Json> gatewayRequests();
    std::vector<Json> gatewayRequestsFor(const std::string& command);
    // The player's state as the server keeps it.
    Result<Json> playerState() { return m_process.playerState(); }

private:
    DevServerProcess m_process;
};

} // namespace tessaly::test
