#pragma once

#include "garden/world/GardenHooks.h"
#include "hog/scene/SceneSession.h"

#include <memory>

namespace tessaly {

class AssetPipeline;
class GameViewController;

// Where the game's subsystems are joined to each other: every hook and service member the
// composition root fills is set here or in GameRoot itself, so one test of the started game sees
// them all (CompositionTests).
class GameWiring {
public:
    // The hidden-object scene play: what the game session's coordinator reads of the game (the
    // main view controller's tutorial flag and root view, the world's music); the finish-all
    // price reads the garden's buildings from here on.
    static SceneSession::Parts joinScenePlay(const std::shared_ptr<GameViewController>& controller);
    // Lets the play's links to the garden and the quests' dialogue go (the coordinator goes with
    // its session).
    static void leaveScenePlay();

    // The garden builder reaches the edit mode, the quests and the world through the main view
    // controller (asked at each call: the edit mode and the world come later).
    static GardenHooks gardenHooks(const std::shared_ptr<GameViewController>& controller);

    // The models reach the start-up's stream manager and the world's picture mediator.
    static void joinAssetPipeline(const AssetPipeline& pipeline);
};

} // namespace tessaly
