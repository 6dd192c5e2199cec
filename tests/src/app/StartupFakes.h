#pragma once

// Stub start-up jobs and a stub host for the start-up phases: each job is recorded by name with its
// report, and the test decides when the report comes.

#include "app/startup/IStartupHost.h"
#include "app/startup/IStartupJobs.h"
#include "server/actionInterface/ActionManagerDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {

class StubStartupJobs : public IStartupJobs {
public:
    void loadServerConfiguration(StartupDone done) override { record("config", std::move(done)); }
    void uploadCrashData() override { record("crash"); }
    void loadBootstrapData(StartupDone done) override { record("bootstrap", std::move(done)); }
    void createAssetPipeline(StartupDone done) override { record("assets", std::move(done)); }
    void startAnalyticsAndTexts(StartupDone done) override { record("texts", std::move(done)); }
    void loadDecorationTextManager(StartupDone done) override { record("decoration texts", std::move(done)); }
    void loadDecorationData(StartupDone done) override { record("decorations", std::move(done)); }
    void loadStoriesData(StartupDone done) override { record("stories", std::move(done)); }
    void initializeAllFriends(StartupDone done) override { record("friends", std::move(done)); }
    void loadNewsPaperData(StartupDone done) override { record("newspaper", std::move(done)); }
    void getAllAvailableQuests(StartupDone done) override { record("quests", std::move(done)); }
    void getAllGifts(StartupDone done) override { record("gifts", std::move(done)); }
    void reportLaunch() override { record("launch report"); }
    void loadRequestsData(StartupDone done) override { record("requests", std::move(done)); }
    void loadABTestData(StartupDone done) override { record("ab", std::move(done)); }
    void getAllMaterials(StartupDone done) override { record("materials", std::move(done)); }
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

    void record(const std::string& job, StartupDone done = {})
    {
        jobs.push_back(job);
        if (!done)
            return;
        reports.push_back({ job, std::move(done) });
        if (completeAtOnce)
            completeNext();
    }
    // The oldest job that has not reported yet reports; false when every started job has.
    bool completeNext()
    {
        if (reported >= reports.size())
            return false;
        const StartupDone done = reports[reported++].second; // a report may start the next job
        done();
        return true;
    }
    // A started job reports (again, when it has already).
    void reportOf(const std::string& job)
    {
        for (std::size_t i = 0; i < reports.size(); ++i)
            if (reports[i].first == job) {
                const StartupDone done = reports[i].second;
                done();
            }
    }

    bool upgrades = true;
    bool worldReady = true;
    // Each job reports while it starts (a load answered from a cache).
    bool completeAtOnce = false;
    std::vector<std::string> jobs;
    // The jobs that report, with their reports, in the order they started; the first `reported`
    // have reported.
    std::vector<std::pair<std::string, StartupDone>> reports;
    std::size_t reported = 0;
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
