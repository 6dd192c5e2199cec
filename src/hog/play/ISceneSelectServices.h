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
// construction sides, which land in their own subsystems. The default answers are those of a
// player with no neighbours, no quests and nothing to finish; the game installs its own.
class ISceneSelectServices {
public:
    static constexpr int kChallengeAcceptType = 10011;

    virtual ~ISceneSelectServices() = default;

    // Friends.
    virtual std::optional<SceneNeighbor> getNeighborObject(std::int32_t) { return std::nullopt; }
    virtual std::optional<SceneNeighbor> checkIfTheMissionIsChallenged(std::int32_t) { return std::nullopt; }
    virtual std::vector<SceneChallenge> challengeList() { return {}; }
    virtual void acceptFriendRequest(const std::string&, int) { }
    virtual void sendChallenge(std::int32_t, std::int32_t) { }
    // Remembers that the neighbour was challenged on the mission.
    virtual void addChallengedMission(std::int32_t, const std::string&) { }
    // The reply of the neighbour refresh (action 10899), for the social manager.
    virtual void parseGetAllFriends(const Value&) { }
    virtual void showPostPreview(const WallPostInfo&) { }

    // Quests and tutorial.
    // The quest side the mission model asks too, so tiles and chapters agree.
    virtual bool isAnyStoryQuestByMID(std::int32_t missionId);
    virtual int remainingNumberOfQuestForMission(std::int32_t) { return 0; }
    // Shows the mission's outro dialogue when it has one, calling `closed` when it goes; false
    // when there is none.
    virtual bool showOutroFor(std::int32_t, std::function<void()>) { return false; }

    // Construction: finish every running construction for gold.
    virtual void sendFinishAllConstruction() { }

    static std::shared_ptr<ISceneSelectServices> installed();
    // Returns the one it replaces; null restores the defaults.
    static std::shared_ptr<ISceneSelectServices> install(std::shared_ptr<ISceneSelectServices> services);
};

} // namespace tessaly
