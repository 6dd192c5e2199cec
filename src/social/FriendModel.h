#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

// Stands in for the friends' side until it lands: which neighbour's garden the player is
// visiting (the blitz rounds are played on that neighbour's account) and how long the neighbour
// list is (the wonders' stages are counted in neighbours). Main thread only.
class FriendModel {
public:
    static std::shared_ptr<FriendModel> sharedInstance();

    const std::optional<std::string>& activeFriendUserId() const { return m_activeFriendUserId; }
    void setActiveFriend(std::optional<std::string> userId) { m_activeFriendUserId = std::move(userId); }

    // The entries of the friends reply's neighbour list, the player's own included.
    int neighbourCount() const { return m_neighbourCount; }
    void setNeighbourCount(int count) { m_neighbourCount = count; }

private:
    std::optional<std::string> m_activeFriendUserId;
    int m_neighbourCount = 0;
};

} // namespace tessaly
