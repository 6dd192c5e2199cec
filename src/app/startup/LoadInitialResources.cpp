#include "app/startup/LoadInitialResources.h"

#include "app/startup/IStartupHost.h"
#include "app/startup/IStartupJobs.h"
#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace tessaly {

namespace {

using Job = LoadInitialResources::Job;
constexpr auto Alone = Job::Start::Alone;
constexpr auto Together = Job::Start::Together;
constexpr auto Always = Job::Runs::Always;
constexpr auto WithUpgrades = Job::Runs::WithUpgrades;

// The start-up's jobs in their order: row N runs in phase 2N.
constexpr Job kJobs[] = {
    { "the server's configuration", Alone, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.loadServerConfiguration(std::move(done)); } },
    { "the player's data", Alone, Always,
        [](IStartupJobs& jobs, StartupDone done) {
            jobs.uploadCrashData();
            jobs.loadBootstrapData(std::move(done));
        } },
    { "the asset pipeline", Alone, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.createAssetPipeline(std::move(done)); } },
    { "analytics and texts", Alone, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.startAnalyticsAndTexts(std::move(done)); } },
    { "the decorations' texts", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.loadDecorationTextManager(std::move(done)); } },
    { "the decorations", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.loadDecorationData(std::move(done)); } },
    { "the stories", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.loadStoriesData(std::move(done)); } },
    { "the friends", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.initializeAllFriends(std::move(done)); } },
    { "the newspaper", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.loadNewsPaperData(std::move(done)); } },
    { "the quests", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) {
            TRACE_LINE(kTraceInfo, "initiating getAllAvailableQuests service call...");
            jobs.getAllAvailableQuests(std::move(done));
        } },
    { "the gifts", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) {
            TRACE_LINE(kTraceInfo, "initiating getAllGifts service call...");
            jobs.getAllGifts(std::move(done));
        } },
    { "the launch report and requests", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) {
            jobs.reportLaunch();
            jobs.loadRequestsData(std::move(done));
        } },
    { "the A/B tests", Together, Always,
        [](IStartupJobs& jobs, StartupDone done) { jobs.loadABTestData(std::move(done)); } },
    { "the materials", Together, WithUpgrades,
        [](IStartupJobs& jobs, StartupDone done) {
            TRACE_LINE(kTraceInfo, "initiating material.getmaterials service call...");
            jobs.getAllMaterials(std::move(done));
        } },
};

constexpr int firstTogetherRow()
{
    for (int row = 0; row < int(std::size(kJobs)); ++row)
        if (kJobs[row].starts == Together)
            return row;
    return int(std::size(kJobs));
}

constexpr int rowsWith(bool upgrades)
{
    int rows = 0;
    for (const Job& job : kJobs)
        rows += (upgrades || job.runs == Always) ? 1 : 0;
    return rows;
}

// A row left out without upgrades would shift the later rows' phases: only the last rows may be.
constexpr bool upgradesOnlyRowsLast()
{
    const int kept = rowsWith(false);
    for (int row = 0; row < int(std::size(kJobs)); ++row)
        if ((kJobs[row].runs == WithUpgrades) != (row >= kept))
            return false;
    return true;
}

static_assert(firstTogetherRow() * 2 == LoadInitialResources::kTogetherPhase);
static_assert(rowsWith(true) * 2 + 1 == LoadInitialResources::kPhasesWithUpgrades);
static_assert(rowsWith(false) * 2 + 1 == LoadInitialResources::kPhasesWithoutUpgrades);
static_assert(upgradesOnlyRowsLast());

} // namespace

LoadInitialResources::LoadInitialResources() = default;

LoadInitialResources::~LoadInitialResources()
{
    setStepPosted(false);
}

void LoadInitialResources::setStepPosted(bool posted)
{
    if (posted != m_stepPosted)
        s_postedSteps += posted ? 1 : -1;
    m_stepPosted = posted;
}

void LoadInitialResources::execute()
{
    m_startupPhase = 0;
    m_updateFrequency = static_cast<float>(kUpdateFrequency);
    auto host = std::dynamic_pointer_cast<IStartupHost>(delegate().lock());
    if (!host) {
        TRACE_LINE(kTraceErr, "the start-up action needs the main view controller as its delegate");
        return;
    }
    m_gameViewController = host;
    m_jobs = host->startupJobs();
    // With the forced-restart popup up nothing ever runs: its dismissal ends the process.
    if (!host->stopGameLoading() && m_jobs) {
        std::weak_ptr<Action> weakSelf = weak_from_this();
        m_timer = RunLoop::main().scheduleTimer(kUpdateFrequency, true, [weakSelf](Timer& timer) {
            if (auto self = weakSelf.lock())
                self->update(timer);
        });
    }
    m_worldReadyToken = NotificationCenter::defaultCenter().observe(kWorldReady, nullptr, [this](const Notification&) {
        if (!hasEnded() && m_startupPhase == kAssetPipelinePhase)
            stepSoon();
    });
}

void LoadInitialResources::jobDone(int phase)
{
    TRACE_LINE(kTraceInfo, "self={}, job of phase {} done, startupPhase={}", static_cast<const void*>(this), phase,
        m_startupPhase);
    if (hasEnded() || phase > m_startedThrough || !m_reported.insert(phase).second) {
        ++m_ignoredCompletions;
        TRACE_LINE(
            kTraceWarn, "the job of phase {} reported again or too late (phase {}): ignored", phase, m_startupPhase);
        return;
    }
    ++s_countedReports;
    // The waiting phase passes; so does each later one whose job, started together with it, has
    // already reported. The first whose job has not started yet is stepped to.
    bool moved = false;
    while (m_startupPhase % 2 == 1 && m_reported.contains(m_startupPhase - 1)) {
        ++m_startupPhase;
        moved = true;
        if (m_startupPhase > m_startedThrough) {
            stepSoon();
            return;
        }
        ++m_startupPhase; // started together with the one just done: it waits for that job at once
    }
    if (moved && m_jobs)
        showProgress(*m_jobs);
}

void LoadInitialResources::stepSoon()
{
    if (m_stepPosted)
        return;
    setStepPosted(true);
    std::weak_ptr<Action> weakSelf = weak_from_this();
    auto step = [weakSelf] {
        auto self = std::static_pointer_cast<LoadInitialResources>(weakSelf.lock());
        if (self && self->m_stepPosted)
            self->stepNow();
    };
    // Posted work, which the pass of the loop that read the reply runs, whichever pass that is: a
    // zero-delay timer alone could wait for a tick of a manual clock that a pass between them let
    // go by (the ready garden's time would then depend on when the reply came in). The timer
    // stands for a completion made outside the loop's passes, within a tick; the first of the two
    // steps, the other finds nothing to do.
    RunLoop::main().performOnMain(step);
    RunLoop::main().performAfterDelay(0, step);
}

void LoadInitialResources::stepNow()
{
    setStepPosted(false);
    auto host = m_gameViewController.lock();
    if (hasEnded() || !host || host->stopGameLoading() || !m_jobs)
        return;
    auto jobs = m_jobs;
    // Only the ticks wait for the graphics driver's thread, and count the wait.
    if (m_startupPhase == kAssetPipelinePhase && !jobs->isWorldReady())
        return;
    const int before = m_startupPhase;
    if (step(*host, *jobs))
        return;
    // The job just started sends its requests now rather than at the next tick's pump.
    if (m_startupPhase != before && before >= kAssetPipelinePhase)
        jobs->pumpAssetStream();
}

std::string LoadInitialResources::phaseLine(int phase, int finalPhase)
{
    const int index = phase / 2;
    const char* name = phase == finalPhase ? "the garden"
        : index < int(std::size(kJobs))    ? kJobs[index].loads
                                           : "a job";
    // No total: whether the materials' phase runs is known only once the player's data is in.
    return fmt::format("start-up {}: {}", index + 1, name);
}

int LoadInitialResources::finalPhaseOf(const IStartupJobs& jobs)
{
    return (jobs.isUpgradeBuildingEnabled() ? kPhasesWithUpgrades : kPhasesWithoutUpgrades) - 1;
}

bool LoadInitialResources::isFinalPhase(const IStartupJobs& jobs, int phase) const
{
    return phase == finalPhaseOf(jobs);
}

void LoadInitialResources::startJob(IStartupJobs& jobs, int phase)
{
    const int row = phase / 2;
    if (phase % 2 != 0 || row >= int(std::size(kJobs)))
        return;
    m_startedThrough = std::max(m_startedThrough, phase);
    std::weak_ptr<Action> weakSelf = weak_from_this();
    kJobs[row].start(jobs, StartupDone([weakSelf, phase] {
        if (auto self = std::static_pointer_cast<LoadInitialResources>(weakSelf.lock()))
            self->jobDone(phase);
    }));
}

double LoadInitialResources::showProgress(IStartupJobs& jobs)
{
    const double divisor = jobs.isUpgradeBuildingEnabled() ? kPhasesWithUpgrades : kPhasesWithoutUpgrades;
    const double progress = m_startupPhase / divisor;
    if (m_startupPhase != m_shownPhase) {
        m_shownPhase = m_startupPhase;
        jobs.updateProgressBar(progress);
    }
    return progress;
}

void LoadInitialResources::startTogether(IStartupJobs& jobs, int finalPhase)
{
    // The run of rows marked "together" from this one on. Every phase waits before its job starts,
    // so that a job answered at once is counted; the machine stands in the first job's odd phase
    // meanwhile.
    const int first = m_startupPhase;
    int last = first;
    while (last + 2 < finalPhase && kJobs[(last + 2) / 2].starts == Together)
        last += 2;
    m_startedThrough = last;
    m_startupPhase = first + 1;
    jobs.startTogether([&] {
        for (int phase = first; phase <= last; phase += 2) {
            if (phase > first)
                ConsoleLog::info(phaseLine(phase, finalPhase));
            startJob(jobs, phase);
        }
    });
}

void LoadInitialResources::update(Timer& timer)
{
    // Held for the whole tick: the end calls the controller twice.
    auto host = m_gameViewController.lock();
    if (!host || host->stopGameLoading() || !m_jobs) {
        timer.invalidate();
        return;
    }
    TRACE_SCOPE(kTraceInfo, "startupPhase={}", m_startupPhase);
    // Keep the jobs alive through the tick even if the end releases this action.
    auto jobs = m_jobs;
    if (step(*host, *jobs) || m_startupPhase < 4)
        return;
    // A streamed job ends inside the pump, which announces its files. The next job then starts in
    // the same tick, with the pump sending its own requests, instead of a tick later: a streamed job
    // costs one tick, as a job answered between two ticks does.
    const int waiting = m_startupPhase;
    jobs->pumpAssetStream();
    if (waiting % 2 == 1 && m_startupPhase == waiting + 1 && !step(*host, *jobs))
        jobs->pumpAssetStream();
}

bool LoadInitialResources::step(IStartupHost& host, IStartupJobs& jobs)
{
    // The asset pipeline needs the garden's world: while the driver still loads on its own thread
    // the tick passes, the loop turning on (replies, the splash composed with the bar as it stands).
    if (m_startupPhase == kAssetPipelinePhase && !jobs.isWorldReady() && m_worldWaitTicks < kWorldWaitTicks) {
        ++m_worldWaitTicks;
        return false;
    }
    if (m_startupPhase % 2 == 0) {
        const int phase = m_startupPhase;
        const int finalPhase = finalPhaseOf(jobs);
        if (phase > m_startedThrough)
            ConsoleLog::info(phaseLine(phase, finalPhase));
        if (isFinalPhase(jobs, phase)) {
            jobs.buildViews();
            m_startupPhase += 2;
        } else if (phase <= m_startedThrough) {
            m_startupPhase += 1; // started together with an earlier job: it waits for that one
        } else if (kJobs[phase / 2].starts == Together) {
            startTogether(jobs, finalPhase);
        } else {
            // Wait first, then start: a job that ends at once is still counted.
            m_startupPhase += 1;
            startJob(jobs, phase);
        }
    }
    if (showProgress(jobs) < 1.0)
        return false;
    m_worldReadyToken.reset();
    auto self = shared_from_this();
    success(Value());
    host.requestXPromoOffers();
    return true;
}

} // namespace tessaly
