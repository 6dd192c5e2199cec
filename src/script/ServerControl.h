#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The local server's control endpoint ("/_control/..."): its clock, faults and held replies.
// Only a server on this machine is steered: the address must be http on a loopback host.
// Calls wait for their answer by pumping the main run loop, so the game's time does not move.
class ServerControl {
public:
    // `baseUrl` is the server's root ("http://127.0.0.1:8080"); an environment address on that
    // server does as well (its path is dropped).
    static Result<ServerControl> forAddress(std::string_view url);

    const std::string& baseUrl() const { return m_base; }

    // A fixed server clock in seconds since 1970, or the real clock again.
    Status setServerTime(std::optional<long long> seconds);
    // One fault rule, or a list, in the server's JSON form; answers the server's reply.
    Result<std::string> addFault(std::string_view json);
    Status clearFaults();
    // Lets held replies go (all of them when `count` is empty); answers how many were.
    Result<long long> release(std::optional<long long> count);
    Result<long long> heldCount();
    // The game-server commands of the request log, oldest first.
    Result<std::vector<std::string>> loggedCommands();
    // The server's record of the player as its state file keeps it ({"user", "museum_decorations",
    // ...}), each field in the form the server holds it (a number as a number, a text as text).
    Result<Value> playerState();

    Result<std::string> get(std::string_view path);
    Result<std::string> post(std::string_view path, std::string_view body);

    static constexpr std::string_view kControlPath = "/_control";
    // Real seconds a control call may take.
    static constexpr double kTimeoutSeconds = 10;

private:
    explicit ServerControl(std::string base)
        : m_base(std::move(base))
    {
    }
    Result<std::string> send(std::string_view method, std::string_view path, std::string_view body);

    std::string m_base;
};

} // namespace tessaly
