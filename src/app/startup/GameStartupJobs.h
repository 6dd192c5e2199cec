#pragma once

#include "app/startup/IStartupJobs.h"
#include "app/startup/LaunchRecords.h"
#include "store/ProductIDCollection.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class AssetPipeline;
class GameDiagnostics;
class GameViewController;

// The real start-up jobs: each calls the owner the start-up phases name (the network controller,
// the scene coordinator's loads, the asset pipeline, analytics, the text store, and the subsystems
// behind their start-up interfaces). Owns the asset pipeline it creates in phase 4.
class GameStartupJobs : public IStartupJobs {
public:
    static constexpr const char* kAppLaunchAction = "app_launch";
    static constexpr const char* kNormalLaunch = "normal";

    // The world is the controller's GL view's; without one the asset pipeline is still made and
    // nothing draws. The crash report goes up through the diagnostics; none has none to send.
    GameStartupJobs(std::weak_ptr<GameViewController> controller, std::shared_ptr<GameDiagnostics> diagnostics);
    ~GameStartupJobs() override;

    void loadServerConfiguration(StartupDone done) override;
    void uploadCrashData() override;
    void loadBootstrapData(StartupDone done) override;
    void createAssetPipeline(StartupDone done) override;
    void startAnalyticsAndTexts(StartupDone done) override;
    void loadDecorationTextManager(StartupDone done) override;
    void loadDecorationData(StartupDone done) override;
    void loadStoriesData(StartupDone done) override;
    void initializeAllFriends(StartupDone done) override;
    void loadNewsPaperData(StartupDone done) override;
    void getAllAvailableQuests(StartupDone done) override;
    void getAllGifts(StartupDone done) override;
    void reportLaunch() override;
    void loadRequestsData(StartupDone done) override;
    void loadABTestData(StartupDone done) override;
    void getAllMaterials(StartupDone done) override;
    void buildViews() override;
    bool isUpgradeBuildingEnabled() const override;
    bool isWorldReady() const override;
    void updateProgressBar(double progress) override;
    void pumpAssetStream() override;
    void startTogether(const std::function<void()>& start) override;

    // Whether the purchase product list must be reloaded: no stored version, no cached file, or a
    // version from the meta data ("NoValue" read as "12312") other than the stored one.
    static bool productListNeedsReload(
        const std::optional<std::string>& storedVersion, bool cachedFileExists, const std::string& metaVersion);

    AssetPipeline* assetPipeline() const { return m_pipeline.get(); }

private:
    std::weak_ptr<GameViewController> m_controller;
    std::shared_ptr<GameDiagnostics> m_diagnostics;
    std::unique_ptr<AssetPipeline> m_pipeline;
};

} // namespace tessaly
