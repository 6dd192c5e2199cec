/*
 * Times the real LoadInitialResources action from execute to hasEnded, with a host whose jobs do
 * no loading. Jobs that take a callback queue it on the main run loop, and run then turns that
 * same loop until the action has ended. The result is therefore the cost of the action's own steps
 * and of the loop turns between them.
 */
#include "PhaseFloor.h"

#include "app/startup/IStartupHost.h"
#include "app/startup/IStartupJobs.h"
#include "app/startup/LoadInitialResources.h"
#include "foundation/RunLoop.h"
#include "server/actionInterface/ActionManagerDelegate.h"

#include <chrono>

namespace tessaly::bench {

namespace {

class InstantJobs final : public IStartupJobs {
public:
    void loadServerConfiguration(StartupDone report) override { done(std::move(report)); }
    // There is no callback to answer here, so an empty body leaves no report outstanding; the
    // other empty overrides rely on the same.
    void uploadCrashData() override { }
    void loadBootstrapData(StartupDone report) override { done(std::move(report)); }
    void createAssetPipeline(StartupDone report) override { done(std::move(report)); }
    void startAnalyticsAndTexts(StartupDone report) override { done(std::move(report)); }
    void loadDecorationTextManager(StartupDone report) override { done(std::move(report)); }
    void loadDecorationData(StartupDone report) override { done(std::move(report)); }
    void loadStoriesData(StartupDone report) override { done(std::move(report)); }
    void initializeAllFriends(StartupDone report) override { done(std::move(report)); }
    void loadNewsPaperData(StartupDone report) override { done(std::move(report)); }
    void getAllAvailableQuests(StartupDone report) override { done(std::move(report)); }
    void getAllGifts(StartupDone report) override { done(std::move(report)); }
    void reportLaunch() override { }
    void loadRequestsData(StartupDone report) override { done(std::move(report)); }
    void loadABTestData(StartupDone report) override { done(std::move(report)); }
    void getAllMaterials(StartupDone report) override { done(std::move(report)); }
    void buildViews() override { }
    bool isUpgradeBuildingEnabled() const override { return true; }
    bool isWorldReady() const override { return true; }
    void updateProgressBar(double) override { }
    void pumpAssetStream() override { }

private:
    // A job's owner reports once its load is done, never from inside the call that started it.
    static void done(StartupDone report)
    {
        // The callback is moved into the queued task, so it outlives this call and runs only once
        // the loop is turned.
        RunLoop::main().performOnMain([report = std::move(report)] { report(); });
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
    // FloorHost has two bases, and the cast picks the delegate one while sharing ownership with
    // host, which lives until run returns.
    action->setDelegate(std::static_pointer_cast<ActionManagerDelegate>(host));
    // Read after the host and action are built, so their construction stays out of the figure.
    const auto start = std::chrono::steady_clock::now();
    action->execute();
    if (!RunLoop::main().runUntil([&] { return action->hasEnded(); }, timeoutSeconds))
        return -1;
    // A double duration counts in seconds, so 250 ms comes back as 0.25.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace tessaly::bench
