#pragma once

#include "shell/popups/ISocialPostHost.h"

#include <memory>

namespace tessaly {

class MissionVO;

// What the quest popups reach outside the quests: the social networks' wall posts and the post
// preview (the reward's share), and the blitz scene of a neighbour's mission (the blitz help).
// The game installs its own at start; with none installed sharing opens the social popup's login
// and a blitz start is only traced.
class IQuestPopupHost : public ISocialPostHost {
public:
    // Starts the blitz scene of a neighbour's mission.
    virtual void gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission) = 0;

    static std::shared_ptr<IQuestPopupHost> installed();
    // Answers the one it replaces.
    static std::shared_ptr<IQuestPopupHost> install(std::shared_ptr<IQuestPopupHost> host);
};

} // namespace tessaly
