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

    void loadServerConfiguration() override;
    void uploadCrashData() override;
    void loadBootstrapData() override;
    void createAssetPipeline() override;
    void startAnalyticsAndTexts() override;
    void loadDecorationTextManager() override;
    void loadDecorationData() override;
    void loadStoriesData() override;
    void initializeAllFriends() override;
    void loadNewsPaperData() override;
    void getAllAvailableQuests() override;
    void getAllGifts() override;
    void reportLaunch() override;
    void loadRequestsData() override;
    void loadABTestData() override;
    void getAllMaterials() override;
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
