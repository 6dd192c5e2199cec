/*
 * Decides, under one lock, whether a request is new to its player. Each remembered key sits twice,
 * in seen for lookup and in byTime for order, so both must be added to and erased from together. A
 * launch's first call wipes the player's record before anything is compared.
 */
#include "ReplayGuard.h"

#include "foundation/Md5.h"

namespace tessaly::devserver {

ReplayGuard::Verdict ReplayGuard::admit(std::string_view playerId, std::string_view nonce,
    std::optional<std::int64_t> signedTime, std::string_view body, bool opensLaunch)
{
    std::lock_guard lock(m_mutex);
    auto found = m_players.find(playerId);
    if (opensLaunch && found != m_players.end()) {
        m_players.erase(found);
        found = m_players.end();
    }
    if (nonce.empty())
        return Verdict::Unsigned;
    if (found == m_players.end()) {
        // A table this full belongs to a flood of made-up players, not to the ones playing.
        if (m_players.size() >= kMaxPlayers)
            m_players.clear();
        found = m_players.emplace(std::string(playerId), Player {}).first;
        found->second.newest = signedTime.value_or(0);
    }
    Player& player = found->second;
    const std::int64_t time = signedTime.value_or(player.newest);
    if (time > player.newest) {
        player.newest = time;
        forget(player, time - kWindowSeconds);
    }
    std::string key = std::string(nonce) + ":" + md5Hex(body);
    if (player.seen.contains(key))
        return Verdict::Replayed;
    if (player.seen.size() >= kMaxRequestsPerPlayer) {
        // byTime is sorted by signed time, so its first entry is the oldest, whatever order the
        // requests came in.
        auto oldest = player.byTime.begin();
        player.seen.erase(oldest->second);
        player.byTime.erase(oldest);
    }
    player.seen.insert(key);
    player.byTime.emplace(time, std::move(key));
    return Verdict::Fresh;
}

// Entries exactly at the limit stay: with a newest time of 2000 and the 900-second window, those
// before 1100 go.
void ReplayGuard::forget(Player& player, std::int64_t before)
{
    while (!player.byTime.empty() && player.byTime.begin()->first < before) {
        player.seen.erase(player.byTime.begin()->second);
        player.byTime.erase(player.byTime.begin());
    }
}

} // namespace tessaly::devserver
