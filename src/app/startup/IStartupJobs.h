#pragma once

#include "server/boot/StartupDone.h"

#include <functional>

namespace tessaly {

// The start-up jobs, one operation per job in the order the start-up phases run them. A job is
// handed its report as it starts, and its owner calls it once when its first load is done; the
// jobs themselves return at once. The composition root joins the real owners; tests give stubs.
class IStartupJobs {
public:
    virtual ~IStartupJobs() = default;

    // Phase 0: the environment configuration, the gateway address and the server's meta data.
    virtual void loadServerConfiguration(StartupDone done) = 0;
    // Phase 2: a pending crash report goes up (the start-up does not wait for it), then the
    // bootstrap record loads.
    virtual void uploadCrashData() = 0;
    virtual void loadBootstrapData(StartupDone done) = 0;
    // Phase 4: audio, the asset stream with the building-art cache, the ground grid, the load
    // mediator; the asset catalogue loads.
    virtual void createAssetPipeline(StartupDone done) = 0;
    // Phase 6: analytics starts and the text store loads.
    virtual void startAnalyticsAndTexts(StartupDone done) = 0;
    // Phases 8 to 20.
    virtual void loadDecorationTextManager(StartupDone done) = 0;
    virtual void loadDecorationData(StartupDone done) = 0;
    virtual void loadStoriesData(StartupDone done) = 0;
    virtual void initializeAllFriends(StartupDone done) = 0;
    virtual void loadNewsPaperData(StartupDone done) = 0;
    virtual void getAllAvailableQuests(StartupDone done) = 0;
    virtual void getAllGifts(StartupDone done) = 0;
    // Phase 22: the player's statistics, the purchase product list when its version changed and
    // the launch report (none of which the start-up waits for); then the requests inbox loads.
    virtual void reportLaunch() = 0;
    virtual void loadRequestsData(StartupDone done) = 0;
    // Phase 24: the A/B values.
    virtual void loadABTestData(StartupDone done) = 0;
    // Phase 26, only with building upgrades: the upgrade materials.
    virtual void getAllMaterials(StartupDone done) = 0;
    // The last phase: the view layers, the garden's bars and the player's placed buildings.
    virtual void buildViews() = 0;

    virtual bool isUpgradeBuildingEnabled() const = 0;
    // Whether the garden's world can be had without waiting: the asset pipeline's phase starts
    // only then, so that no tick blocks on the graphics driver's thread while the bar stands still.
    virtual bool isWorldReady() const = 0;
    // The splash screen's bar, 0 to 1 (past 1 on the last tick).
    virtual void updateProgressBar(double progress) = 0;
    // One pump of the asset stream: downloads progress before the render loop runs.
    virtual void pumpAssetStream() = 0;
    // Runs `start`, which starts several jobs at once: their server calls go out together, and
    // their replies reach their owners in the order the calls were made, as they would one after
    // another. By default the calls are made as `start` makes them.
    virtual void startTogether(const std::function<void()>& start) { start(); }
};

} // namespace tessaly
