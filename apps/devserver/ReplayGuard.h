#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tessaly::devserver {

// Remembers the signed requests each player has made, so that the same request sent again is
// not carried out twice. A request is known by its signature nonce ("mb_sig_nonce") and the
// digest of its body: the client's nonce is the same for every call signed in one second, and
// each call's body carries a response number of its own, so only a copy of a request matches.
// Each player's requests are kept for a window of their signed time ("mb_sig_time") behind the
// newest that player has signed. An older request is not refused: clients on a manual clock
// (scripts, tests) start again from the same date, and this server's clock may be fixed, so
// signed times tell order within a run, not how old a request is. A launch's first call (the one
// the client marks "initialAMFRequest") starts the player's record afresh: a new process numbers
// its calls from the start again and signs them with the same seconds as a launch just before it,
// so its calls would match the earlier launch's without being copies of them. Any thread.
class ReplayGuard {
public:
    enum class Verdict {
        Fresh, // first seen: carry it out
        Replayed, // seen before: answer an error, change nothing
        Unsigned, // no nonce: a copy could not be told from it, so it may only read
    };

    static constexpr std::int64_t kWindowSeconds = 15 * 60;
    // Kept per player at most; the oldest go first.
    static constexpr std::size_t kMaxRequestsPerPlayer = 1 << 16;
    static constexpr std::size_t kMaxPlayers = 1 << 12;

    // `signedTime` is the request's "mb_sig_time" (none: the player's newest). An empty nonce is
    // an unsigned request, never remembered. `opensLaunch`: the client's first call of a launch.
    Verdict admit(std::string_view player, std::string_view nonce, std::optional<std::int64_t> signedTime,
        std::string_view body, bool opensLaunch = false);

private:
    struct Player {
        std::int64_t newest = 0;
        std::set<std::string> seen;
        std::multimap<std::int64_t, std::string> byTime;
    };
    void forget(Player& player, std::int64_t before);

    mutable std::mutex m_mutex;
    std::map<std::string, Player, std::less<>> m_players;
};

} // namespace tessaly::devserver
