#pragma once

#include "app/links/GameSocialPostHost.h"
#include "quests/IQuestPopupHost.h"

namespace tessaly {

// The quest popups' way out in the game: the reward's share, and the social manager's blitz scene
// of a neighbour's mission.
class GameQuestPopupHost final : public GameSocialPostHost<IQuestPopupHost> {
public:
    using GameSocialPostHost::GameSocialPostHost;

    void gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission) override;
};

} // namespace tessaly
