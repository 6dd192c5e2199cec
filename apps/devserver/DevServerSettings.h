#pragma once

#include "FaultRule.h"
#include "foundation/Result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
    // Player, quest, social and store state, read at start and rewritten after each change.
    std::filesystem::path stateFile;
    // Who a fresh state plays: a "players/NAME.json" of the content, or empty for the content's
    // demo garden. The command line starts a new player ("tutorial") unless told otherwise.
    std::string startingPlayer;
    std::vector<FaultRule> faults;
    std::vector<std::pair<std::string, std::string>> environment; // overrides of the environment values
    std::size_t maxBodyBytes = std::size_t { 4 } << 20;
    // Each read and write on a connection, and the whole request (head and body), must be done
    // within this many seconds, so slow or idle peers cannot hold the workers.
    int ioTimeoutSeconds = 5;
    // The clock of that deadline; empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
    bool quiet = false;

    static constexpr const char* kNewPlayer = "tutorial";
    static constexpr const char* kDemoGarden = "demo";

    // A player of the content is named by 1 to 64 letters, digits, "_" and "-": the name becomes
    // a file's name under "players/".
    static bool isPlayerName(std::string_view name);
    static constexpr const char* kPlayerNameRule = "a player is named by 1 to 64 letters, digits, \"_\" and \"-\"";

    static Result<DevServerSettings> fromArguments(const std::vector<std::string>& arguments);
    static const char* usage();
};

} // namespace tessaly::devserver
