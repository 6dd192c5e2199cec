#pragma once

// Stub start-up jobs and a stub host for the start-up phases: each job is recorded by name, and
// the test decides when its "initial_item_loaded" arrives.

#include "app/startup/IStartupHost.h"
#include "app/startup/IStartupJobs.h"
#include "foundation/NotificationCenter.h"
#include "server/actionInterface/ActionManagerDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

class StubStartupJobs : public IStartupJobs {
public:
    void loadServerConfiguration() override { record("config"); }
    void uploadCrashData() override { record("crash"); }
    void loadBootstrapData() override { record("bootstrap"); }
    void createAssetPipeline() override { record("assets"); }
    void startAnalyticsAndTexts() override { record("texts"); }
    void loadDecorationTextManager() override { record("decoration texts"); }
    void loadDecorationData() override { record("decorations"); }
    void loadStoriesData() override { record("stories"); }
    void initializeAllFriends() override { record("friends"); }
    void loadNewsPaperData() override { record("newspaper"); }
    void getAllAvailableQuests() override { record("quests"); }
    void getAllGifts() override { record("gifts"); }
    void reportLaunch() override { record("launch report"); }
    void loadRequestsData() override { record("requests"); }
    void loadABTestData() override { record("ab"); }
    void getAllMaterials() override { record("materials"); }
    void buildViews() override { record("views"); }
    bool isUpgradeBuildingEnabled() const override { return upgrades; }
    bool isWorldReady() const override { return worldReady; }
    void updateProgressBar(double progress) override { progresses.push_back(progress); }
    void startTogether(const std::function<void()>& start) override
    {
        ++togetherStarts;
        const std::size_t before = jobs.size();
        start();
        startedTogether.assign(jobs.begin() + std::ptrdiff_t(before), jobs.end());
    }
    void pumpAssetStream() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }

    void record(const std::string& job)
    {
        jobs.push_back(job);
        if (completeAtOnce)
            NotificationCenter::defaultCenter().post("initial_item_loaded");
    }

    bool upgrades = true;
    bool worldReady = true;
    // Each job posts its completion while it starts (a load answered from a cache).
    bool completeAtOnce = false;
    std::vector<std::string> jobs;
    std::vector<double> progresses;
    int pumps = 0;
    // How often jobs were started together, and the last ones that were.
    int togetherStarts = 0;
    std::vector<std::string> startedTogether;
    // Runs inside each pump: a streamed job's files are announced there.
    std::function<void()> onPump;
};

class StubStartupHost : public IStartupHost, public ActionManagerDelegate {
public:
    bool stopGameLoading() const override { return stop; }
    void requestXPromoOffers() override { ++xpromoRequests; }
    std::shared_ptr<IStartupJobs> startupJobs() override { return jobs; }
    void executionCompletedWithActionId(int actionId, const Value&) override { completed.push_back(actionId); }

    std::shared_ptr<StubStartupJobs> jobs = std::make_shared<StubStartupJobs>();
    bool stop = false;
    int xpromoRequests = 0;
    std::vector<int> completed;
};

} // namespace tessaly::test
