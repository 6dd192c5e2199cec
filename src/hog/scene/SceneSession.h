#pragma once

#include "foundation/FloorSession.h"
#include "foundation/Signal.h"
#include "hog/scene/HOGManager.h"

#include <memory>

namespace tessaly {

class HogBottomHudController;
class HogTopHudController;
class IHOGStartup;
class ISceneSelectServices;
class ISocialWallPost;
class ServerSession;
class UIHOGScene;
class ViewManager;

// The hidden-object play's objects of one game session: the scene coordinator, made joined to the
// game when the session is made and standing as the shell's scene start, and the scene's view and
// its two bars, made when first asked for. The objects' own accessors answer from the current
// session; a session ends with everything it holds, so a later game starts without them, as a new
// process does.
class SceneSession : public FloorSession<SceneSession> {
public:
    // The scene selection's and the result panels' ways to the rest of the game.
    struct Hosts {
        // Quests, construction and the mission dialogues as the selection and the panels ask.
        std::shared_ptr<ISceneSelectServices> sceneSelect {};
        // The social networks' facade the result panels post through.
        std::shared_ptr<ISocialWallPost> wallPost {};
    };

    // What the coordinator reads of the game.
    struct Parts {
        // The game's server session, which the coordinator, the scene, its bars and the play modes
        // reach the models and the actions through (the innermost open one without it).
        std::weak_ptr<ServerSession> server {};
        HOGManager::Collaborators collaborators;
        HOGManager::StartupCollaborators startup;
        Hosts hosts;
    };

    // Makes the coordinator with its collaborators and becomes the current session until it ends.
    explicit SceneSession(Parts parts);
    // A session holding only hosts (a test of the selection or a panel): the coordinator and the
    // scene stay the outer session's, and each host it does not hold too.
    explicit SceneSession(Hosts hosts);
    ~SceneSession();

    // Without an open session the objects' accessors answer nothing, logged as an error (a test of
    // one class opens a session of its own). Sessions holding only
    // hosts are passed over.
    // The view manager the scene and its bars are made on: the coordinator's.
    std::weak_ptr<ViewManager> views() const;
    // The game's server session the session's objects reach.
    ServerSession& server() const;
    const std::weak_ptr<ServerSession>& serverHandle() const { return m_server; }
    // The session's coordinator, the scene's view and its two bars; each but the coordinator made
    // on first ask.
    const std::shared_ptr<HOGManager>& coordinator();
    const std::shared_ptr<UIHOGScene>& scene();
    const std::shared_ptr<HogTopHudController>& topHud();
    const std::shared_ptr<HogBottomHudController>& bottomHud();
    // The coordinator of the innermost session playing on the view manager; with none, the open
    // game's.
    static std::shared_ptr<HOGManager> coordinatorOn(const ViewManager* views);
    // The hosts of the innermost session holding each; none when no session does.
    static std::shared_ptr<ISceneSelectServices> sceneSelectServices();
    static std::shared_ptr<ISocialWallPost> wallPost();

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

    // What the session's objects tell each other: the blitz round's start panel starts the round
    // (the bottom bar's clock starts counting), and the bar's clock runs out (the round ends).
    struct Signals {
        Signal<> blitzStarted;
        Signal<> blitzClockEnded;
    };
    Signals& signals() { return m_signals; }

    // The bottom bar's cooldown worker stops, and the scene's view lets its scene go, as they leave.
    static void release(std::shared_ptr<HogBottomHudController>& bottomHud);
    static void release(std::shared_ptr<UIHOGScene>& scene);

private:
    std::weak_ptr<ServerSession> m_server;
    Objects m_objects;
    Hosts m_hosts;
    Signals m_signals;
};

} // namespace tessaly
