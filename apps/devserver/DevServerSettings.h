#pragma once

#include "FaultRule.h"
#include "foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::devserver {

// How a server is started, from the command line or by a test.
struct DevServerSettings {
    std::vector<std::filesystem::path> contentRoots; // first wins
    int port = 0; // 0: any free port
    // The request signature is checked only when a salt is set. Never logged or printed.
    std::string salt;
    std::optional<std::string> clientVersions; // "ClientVersions" reply header
    std::optional<std::int64_t> serverTime; // fixed clock; the real one otherwise
    std::filesystem::path logFile; // JSON lines, besides the in-memory log
    std::vector<FaultRule> faults;
    std::vector<std::pair<std::string, std::string>> environment; // overrides of the environment values
    std::size_t maxBodyBytes = std::size_t { 4 } << 20;
    bool quiet = false;

    static Result<DevServerSettings> fromArguments(const std::vector<std::string>& arguments);
    static const char* usage();
};

} // namespace tessaly::devserver
