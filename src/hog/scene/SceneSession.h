#pragma once

#include "foundation/SessionChain.h"
#include "hog/scene/HOGManager.h"

#include <memory>

namespace tessaly {

class HogBottomHudController;
class HogTopHudController;
class IHOGStartup;
class UIHOGScene;

// The hidden-object play's objects of one game session: the scene coordinator, made joined to the
// game when the session is made and standing as the shell's scene start, and the scene's view and
// its two bars, made when first asked for. The objects' own accessors answer from the current
// session; a session ends with everything it holds, so a later game starts without them, as a new
// process does.
class SceneSession {
public:
    // What the coordinator reads of the game.
    struct Parts {
        HOGManager::Collaborators collaborators;
        HOGManager::StartupCollaborators startup;
    };

    // Makes the coordinator with its collaborators and becomes the current session until it ends.
    explicit SceneSession(Parts parts);
    ~SceneSession();
    SceneSession(const SceneSession&) = delete;
    SceneSession& operator=(const SceneSession&) = delete;

    // The session of the running game; without one (a tool, a test of one class), a bare one
    // made on first ask, whose coordinator has no game to read.
    static SceneSession& current();

    // What the session holds so far; the classes' accessors fill the lazily made ones.
    struct Objects {
        std::shared_ptr<HOGManager> manager;
        // The shell's scene start: the coordinator in a game, the plain start-up loads without one.
        std::shared_ptr<IHOGStartup> startup;
        std::shared_ptr<HogTopHudController> topHud;
        std::shared_ptr<HogBottomHudController> bottomHud;
        std::shared_ptr<UIHOGScene> scene;
    };
    Objects& objects() { return m_objects; }

    // The bottom bar's cooldown worker stops, and the scene's view lets its scene go, as they leave.
    static void release(std::shared_ptr<HogBottomHudController>& bottomHud);
    static void release(std::shared_ptr<UIHOGScene>& scene);

private:
    SceneSession() = default;

    Objects m_objects;
    // The sessions of this kind made before this one, current again as it ends.
    SessionChain<SceneSession> m_chain;
};

} // namespace tessaly
