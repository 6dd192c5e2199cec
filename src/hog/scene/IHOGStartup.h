#pragma once

#include "foundation/Value.h"
#include "server/boot/StartupDone.h"

#include <memory>

namespace tessaly {

class View;

// What the shell asks of the scene coordinator: six start-up loads, the last phase's views and the skip-scene answers.
// The shell reaches the subsystem only through this; the subsystem's own classes replace the
// least implementation behind sharedInstance() without touching the shell.
class IHOGStartup {
public:
    virtual ~IHOGStartup() = default;

    // The bootstrap record, the decoration texts and the stories ("bootstrap.load", the texts
    // file, "stories.get_stories").
    virtual void loadBootstrapData(StartupDone done) = 0;
    virtual void loadDecorationTextManager(StartupDone done) = 0;
    virtual void loadStoriesData(StartupDone done) = 0;
    // The garden's building definitions ("museum.get_decorations").
    virtual void loadDecorationData(StartupDone done) = 0;
    // The requests inbox ("requests.get").
    virtual void loadRequestsData(StartupDone done) = 0;
    // The A/B values ("user.getABTestValues").
    virtual void loadABTestData(StartupDone done) = 0;
    // Each reports to its `done` when its reply is in.

    // The last start-up phase: the scene view and the garden bars join the layers.
    virtual void initializeHOGView(const std::shared_ptr<View>& root) { (void)root; }

    // Starts a hidden-object round: {"sceneName", "mid", "sceneURL"}.
    virtual void startHOGScene(const Value& scene) = 0;
    // Starts a neighbour's blitz round: {"sceneName", "mid", "sceneURL", "ownerId": the neighbour}.
    virtual void startHOGBlitzScene(const Value& scene) { startHOGScene(scene); }
    // Reports the scene of the mission as abandoned.
    virtual void abortFromScene(const Value& mid) = 0;

    // The current game session's scene coordinator; the plain start-up loads without a game.
    static std::shared_ptr<IHOGStartup> sharedInstance();
};

} // namespace tessaly
