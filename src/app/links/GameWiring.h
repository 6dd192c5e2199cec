#pragma once

#include "garden/world/GardenHooks.h"

#include <memory>

namespace tessaly {

class AssetPipeline;
class GameViewController;
class IHOGStartup;

// Where the game's subsystems are joined to each other: every hook and service member the
// composition root fills is set here or in GameRoot itself, so one test of the started game sees
// them all (CompositionTests).
class GameWiring {
public:
    // The hidden-object scene play: the coordinator becomes the shell's scene start, with the main
    // view controller's tutorial flag and root view and the world's music. Answers the scene start
    // it replaced.
    static std::shared_ptr<IHOGStartup> joinScenePlay(const std::shared_ptr<GameViewController>& controller);
    // Puts the previous scene start back and lets the play's singletons go.
    static void leaveScenePlay(std::shared_ptr<IHOGStartup> previous);

    // The garden builder reaches the edit mode, the quests and the world through the main view
    // controller (asked at each call: the edit mode and the world come later).
    static GardenHooks gardenHooks(const std::shared_ptr<GameViewController>& controller);

    // The models reach the start-up's stream manager and the world's picture mediator.
    static void joinAssetPipeline(const AssetPipeline& pipeline);
};

} // namespace tessaly
