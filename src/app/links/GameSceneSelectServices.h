#pragma once

#include "hog/play/ISceneSelectServices.h"

#include <memory>

namespace tessaly {

class QuestDialogueLink;

// What scene selection and the result panels reach in the running game: the neighbours and the
// challenges received of the friend model, the story quests the mission model asks, and the
// scene coordinator's finish-all purchase. Sending and accepting challenges, the social popup's
// preview and the quests' dialogues are not in the game yet: a trace line.
class GameSceneSelectServices final : public ISceneSelectServices {
public:
    // The outro dialogues open through the scene play's dialogue link.
    explicit GameSceneSelectServices(std::shared_ptr<QuestDialogueLink> dialogues);
    ~GameSceneSelectServices() override;

    std::optional<SceneNeighbor> getNeighborObject(std::int32_t uid) override;
    std::optional<SceneNeighbor> checkIfTheMissionIsChallenged(std::int32_t missionId) override;
    std::vector<SceneChallenge> challengeList() override;
    void acceptFriendRequest(const std::string& requestId, int type) override;
    void sendChallenge(std::int32_t uid, std::int32_t missionId) override;
    void addChallengedMission(std::int32_t uid, const std::string& missionId) override;
    void parseGetAllFriends(const Value& reply) override;
    void showPostPreview(const WallPostInfo& post) override;
    bool isAnyStoryQuestByMID(std::int32_t missionId) override;
    int remainingNumberOfQuestForMission(std::int32_t missionId) override;
    bool showOutroFor(std::int32_t missionId, std::function<void()> closed) override;
    void sendFinishAllConstruction() override;

private:
    std::shared_ptr<QuestDialogueLink> m_dialogues;
};

} // namespace tessaly
