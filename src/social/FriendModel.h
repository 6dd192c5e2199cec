#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class BaseUserVO;

// Stands in for the friends' side until it lands: the neighbour list of the friends reply (the
// wonders' stages are counted in neighbours, the score panels name them), which neighbour's
// garden the player is visiting (the blitz rounds are played on that neighbour's account), and
// the social manager's garden ownership. Main thread only.
class FriendModel {
public:
    static constexpr int kOwnGarden = 60001;
    static constexpr int kNeighbourGarden = 60002;
    static constexpr int kSwitchingGarden = 60003;

    static std::shared_ptr<FriendModel> sharedInstance();

    const std::optional<std::string>& activeFriendUserId() const { return m_activeFriendUserId; }
    void setActiveFriend(std::optional<std::string> userId) { m_activeFriendUserId = std::move(userId); }

    // The friends reply's neighbour list in the server's order, the player's own entry included
    // when the server lists it. New records carry no challenge marks.
    const std::vector<std::shared_ptr<BaseUserVO>>& neighborList() const { return m_neighborList; }
    void setNeighborList(std::vector<std::shared_ptr<BaseUserVO>> list);
    int neighbourCount() const { return int(m_neighborList.size()); }
    // The neighbour whose user id has that integer value (the last of several), or none.
    std::shared_ptr<BaseUserVO> getNeighborObject(std::int32_t uid) const;
    // Mission ids the player challenged a neighbour on, in the order of the challenges.
    void addChallengedMission(std::int32_t uid, std::string missionId);
    std::vector<std::string> challengedMissions(std::int32_t uid) const;

    // Which garden shows: the own, a neighbour's, or a switch under way.
    int gardenOwnershipState() const { return m_gardenOwnershipState; }
    void setGardenOwnershipState(int state) { m_gardenOwnershipState = state; }
    // A garden switch has ended. The invite tile, the garden bars and the quest icons that follow
    // the garden shown are not in the game yet: a trace line.
    void gardenSwitchCompleted();

private:
    std::optional<std::string> m_activeFriendUserId;
    std::vector<std::shared_ptr<BaseUserVO>> m_neighborList;
    std::map<std::int32_t, std::vector<std::string>> m_challengedMissions;
    int m_gardenOwnershipState = kOwnGarden;
};

} // namespace tessaly
