#pragma once

#include "garden/world/GardenHooks.h"
#include "hog/scene/SceneSession.h"

#include <functional>
#include <memory>

namespace tessaly {

class AssetPipeline;
class GardenConstructionHost;
class IGardenEditHost;
class IGardenEditState;
class IGardenSurface;
class IMainScreen;
class IPlacementHost;
class ITutorialHost;
class ModeManager;
class World;

// The garden's edit mode as the game joins it: the edit host and the buildings' construction
// host over the main screen, the placement host over its world and picture, and the mode
// machine over both, with the gestures' view of it. Made with the main screen, which keeps it.
class GardenEditMode {
public:
    GardenEditMode();
    ~GardenEditMode();
    GardenEditMode(const GardenEditMode&) = delete;
    GardenEditMode& operator=(const GardenEditMode&) = delete;

    IGardenEditHost* editHost() const { return m_editHost.get(); }
    GardenConstructionHost* constructionHost() const { return m_constructionHost.get(); }
    // None once the modes are released.
    ModeManager* modeManager() const { return m_modeManager.get(); }
    std::weak_ptr<ModeManager> sharedModeManager() const { return m_modeManager; }
    IGardenEditState* editState() const { return m_editState.get(); }

    // The world the GL view drew up: the machine becomes its mode manager.
    void joinWorld(World& world);
    // Takes the modes down (selector, popups, fake building) while the bars and the views they
    // reach still stand; `world` is left without its machine.
    void releaseModes(World* world);
    // Buildings may outlive the game: their construction controllers stop reaching it.
    void detach();

private:
    friend class GameWiring;
    std::unique_ptr<IGardenEditHost> m_editHost;
    std::shared_ptr<GardenConstructionHost> m_constructionHost; // shared with the buildings' controllers
    std::unique_ptr<IPlacementHost> m_placementHost;
    std::shared_ptr<ModeManager> m_modeManager;
    std::unique_ptr<IGardenEditState> m_editState;
};

// Where the game's subsystems are joined to each other: every hook and service member the
// composition root fills is set here or in GameRoot itself, so one test of the started game sees
// them all (CompositionTests).
class GameWiring {
public:
    // The hidden-object scene play: what the game session's coordinator reads of the game (the
    // main view controller's tutorial flag and root view, the world's music) and the selection's
    // services; the finish-all price reads the garden's buildings from here on, through the game's
    // model services. Everything the play keeps goes with the game's sessions.
    static SceneSession::Parts joinScenePlay(const std::shared_ptr<IMainScreen>& screen);

    // The garden builder reaches the edit mode, the quests and the world through the main view
    // controller (asked at each call: the edit mode and the world come later).
    static GardenHooks gardenHooks(const std::shared_ptr<IMainScreen>& screen);

    // The garden's edit mode over the main screen: the machine listens from here on and is the
    // installed mode manager.
    static std::unique_ptr<GardenEditMode> joinGardenEdit(IMainScreen& screen);
    // The tutorial's way back to the main screen.
    static std::shared_ptr<ITutorialHost> makeTutorialHost(IMainScreen& screen);
    // What the garden's gestures move and pick: the world `world` answers when asked.
    static std::unique_ptr<IGardenSurface> makeGardenSurface(std::function<World*()> world);

    // The models reach the start-up's stream manager and the world's picture mediator.
    static void joinAssetPipeline(const AssetPipeline& pipeline);
};

} // namespace tessaly
