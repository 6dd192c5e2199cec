#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

// Stands in for the friends' side until it lands: which neighbour's garden the player is
// visiting (the blitz rounds are played on that neighbour's account). Main thread only.
class FriendModel {
public:
    static std::shared_ptr<FriendModel> sharedInstance();

    const std::optional<std::string>& activeFriendUserId() const { return m_activeFriendUserId; }
    void setActiveFriend(std::optional<std::string> userId) { m_activeFriendUserId = std::move(userId); }

private:
    std::optional<std::string> m_activeFriendUserId;
};

} // namespace tessaly
