#pragma once

#include "shell/popups/ISocialPostHost.h"

#include <memory>

namespace tessaly {

class MissionVO;

// What the quest popups reach outside the quests: the social networks' wall posts and the post
// preview (the reward's share), and the blitz scene of a neighbour's mission (the blitz help).
// The game's session gives its own; with none (no game running) sharing opens the social popup's
// login and a blitz start is only traced.
class IQuestPopupHost : public ISocialPostHost {
public:
    // Starts the blitz scene of a neighbour's mission.
    virtual void gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission) = 0;

    // The current game session's host.
    static std::shared_ptr<IQuestPopupHost> installed();
};

} // namespace tessaly
