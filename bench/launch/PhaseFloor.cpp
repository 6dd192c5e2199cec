#include "PhaseFloor.h"

#include "app/startup/IStartupHost.h"
#include "app/startup/IStartupJobs.h"
#include "app/startup/LoadInitialResources.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/boot/StartupJobRunner.h"

#include <chrono>

namespace tessaly::bench {

namespace {

class InstantJobs final : public IStartupJobs {
public:
    void loadServerConfiguration() override { done(); }
    void uploadCrashData() override { }
    void loadBootstrapData() override { done(); }
    void createAssetPipeline() override { done(); }
    void startAnalyticsAndTexts() override { done(); }
    void loadDecorationTextManager() override { done(); }
    void loadDecorationData() override { done(); }
    void loadStoriesData() override { done(); }
    void initializeAllFriends() override { done(); }
    void loadNewsPaperData() override { done(); }
    void getAllAvailableQuests() override { done(); }
    void getAllGifts() override { done(); }
    void reportLaunch() override { }
    void loadRequestsData() override { done(); }
    void loadABTestData() override { done(); }
    void getAllMaterials() override { done(); }
    void buildViews() override { }
    bool isUpgradeBuildingEnabled() const override { return true; }
    bool isWorldReady() const override { return true; }
    void updateProgressBar(double) override { }
    void pumpAssetStream() override { }

private:
    // A job's owner posts once its load is done, never from inside the call that started it.
    static void done()
    {
        RunLoop::main().performOnMain(
            [] { NotificationCenter::defaultCenter().post(StartupJobRunner::kInitialItemLoaded); });
    }
};

class FloorHost final : public ActionManagerDelegate, public IStartupHost {
public:
    bool stopGameLoading() const override { return false; }
    void requestXPromoOffers() override { }
    std::shared_ptr<IStartupJobs> startupJobs() override { return m_jobs; }

private:
    std::shared_ptr<IStartupJobs> m_jobs = std::make_shared<InstantJobs>();
};

} // namespace

double PhaseFloor::run(double timeoutSeconds)
{
    auto host = std::make_shared<FloorHost>();
    auto action = std::make_shared<LoadInitialResources>();
    action->setDelegate(std::static_pointer_cast<ActionManagerDelegate>(host));
    const auto start = std::chrono::steady_clock::now();
    action->execute();
    if (!RunLoop::main().runUntil([&] { return action->hasEnded(); }, timeoutSeconds))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace tessaly::bench
