#pragma once

#include "foundation/Value.h"

#include <memory>
#include <string>

namespace tessaly {

// What the requests inbox, the challenges and the neighbour visits ask of the rest of the game:
// the scene coordinator, the garden's bars and builder, the quest icons. The game's session
// gives its answer; without one these requests are traced and dropped.
class ISocialGameHost {
public:
    virtual ~ISocialGameHost() = default;

    // ---- The scene coordinator.
    virtual void hideHOGScene() = 0;
    // {"sceneName", "mid", "sceneURL"}.
    virtual void startHOGScene(const Value& scene) = 0;
    virtual void startHOGBlitzScene(const Value& scene) = 0;
    virtual void startSelectPanel() = 0;
    virtual void closeBuildMenu() = 0;

    // ---- The garden.
    // Keeps a picture of the own garden for invitations sent while a neighbour's garden shows.
    virtual void cacheGardenImageIfNeeded() = 0;
    // The garden builder rebuilds the player's own garden (its completion ends the way home).
    virtual void showUserBuilding() = 0;
    virtual void showBottomHud() = 0;
    // The bottom bar's back button, answered by the social manager's handleEvents.
    virtual void showBackButton() = 0;
    // The top bar's ribbon, display name and garden-name button.
    virtual void setGardenNamePartsVisible(bool visible) = 0;
    virtual void setQuestIconsVisible(bool visible) = 0;
    virtual void updateReputationGain() = 0;

    // The current game session's host.
    static std::shared_ptr<ISocialGameHost> installed();
};

} // namespace tessaly
