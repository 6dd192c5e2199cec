#pragma once

#include "app/IStartupJobs.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class AudioManager;
class GameViewController;
class GridControllerManager;
class ResourceLoadMediator;
class ResourceStreamManager;
class ServerStartupJobs;
class World;
class WorldResourceManager;

// The real start-up jobs: each calls the owner the start-up phases name (the network controller,
// the scene coordinator's loads, the asset pipeline, analytics, the text store, and the subsystems
// behind their start-up interfaces). Owns the asset pipeline it creates in phase 4.
class GameStartupJobs : public IStartupJobs {
public:
    static constexpr const char* kLaunchTypeKey = "LAUNCH_TYPE";
    static constexpr const char* kInAppPurchaseVersionKey = "UDInAppPurchaseVersion";
    static constexpr const char* kInAppPurchaseFile = "App_Purchase_Info";
    static constexpr const char* kNoValue = "NoValue";
    static constexpr const char* kNoValueStandIn = "12312";
    static constexpr const char* kAppLaunchAction = "app_launch";
    static constexpr const char* kNormalLaunch = "normal";

    // `world` may be null (no GL view): the asset pipeline is still made, nothing draws.
    GameStartupJobs(std::weak_ptr<GameViewController> controller, World* world);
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
    void updateProgressBar(double progress) override;
    void pumpAssetStream() override;

    // Whether the purchase product list must be reloaded: no stored version, no cached file, or a
    // version from the meta data ("NoValue" read as "12312") other than the stored one.
    static bool productListNeedsReload(
        const std::optional<std::string>& storedVersion, bool cachedFileExists, const std::string& metaVersion);

    const std::shared_ptr<ResourceStreamManager>& streamManager() const { return m_stream; }
    AudioManager* audioManager() const { return m_audio.get(); }

private:
    std::weak_ptr<GameViewController> m_controller;
    World* m_world;
    std::shared_ptr<ServerStartupJobs> m_serverJobs;
    std::unique_ptr<AudioManager> m_audio;
    std::shared_ptr<ResourceStreamManager> m_stream;
    std::unique_ptr<WorldResourceManager> m_worldResources;
    std::unique_ptr<GridControllerManager> m_grid;
    std::unique_ptr<ResourceLoadMediator> m_mediator;
};

} // namespace tessaly
