#pragma once

#include "foundation/Value.h"
#include "hog/play/ISocialWallPost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A neighbour as the score table and the scene tiles see one.
struct SceneNeighbor {
    std::int32_t userId = 0;
    std::string garden_name;
    std::vector<std::string> challengedMissions; // mission ids the player challenged them on
};

// One open challenge the player received.
struct SceneChallenge {
    std::int32_t mission_id = 0;
    std::int32_t request_id = 0;
};

// What scene selection and the result panel ask of the friends, quests, dialogue and
// construction sides, which land in their own subsystems. The game installs its own at start;
// with none installed nothing is asked.
class ISceneSelectServices {
public:
    static constexpr int kChallengeAcceptType = 10011;

    virtual ~ISceneSelectServices() = default;

    // Friends.
    virtual std::optional<SceneNeighbor> getNeighborObject(std::int32_t uid) = 0;
    virtual std::optional<SceneNeighbor> checkIfTheMissionIsChallenged(std::int32_t missionId) = 0;
    virtual std::vector<SceneChallenge> challengeList() = 0;
    virtual void acceptFriendRequest(const std::string& requestId, int type) = 0;
    virtual void sendChallenge(std::int32_t uid, std::int32_t missionId) = 0;
    // Remembers that the neighbour was challenged on the mission.
    virtual void addChallengedMission(std::int32_t uid, const std::string& missionId) = 0;
    // The reply of the neighbour refresh (action 10899), for the social manager.
    virtual void parseGetAllFriends(const Value& reply) = 0;
    virtual void showPostPreview(const WallPostInfo& post) = 0;

    // Quests and tutorial.
    // The quest side the mission model asks too, so tiles and chapters agree.
    virtual bool isAnyStoryQuestByMID(std::int32_t missionId) = 0;
    virtual int remainingNumberOfQuestForMission(std::int32_t missionId) = 0;
    // Shows the mission's outro dialogue when it has one, calling `closed` when it goes; false
    // when there is none.
    virtual bool showOutroFor(std::int32_t missionId, std::function<void()> closed) = 0;

    // Construction: finish every running construction for gold.
    virtual void sendFinishAllConstruction() = 0;

    // The game session's services (SceneSession::Hosts); null without a game.
    static std::shared_ptr<ISceneSelectServices> installed();
};

} // namespace tessaly
