#include "app/startup/LoadInitialResources.h"

#include "app/startup/IStartupHost.h"
#include "app/startup/IStartupJobs.h"
#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"

#include <fmt/format.h>

#include <iterator>
#include <string>

namespace tessaly {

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
    m_completionToken = NotificationCenter::defaultCenter().observe(
        StartupJobRunner::kInitialItemLoaded, nullptr, [this](const Notification& n) { updateStartupPhase(n); });
    m_worldReadyToken = NotificationCenter::defaultCenter().observe(kWorldReady, nullptr, [this](const Notification&) {
        if (!hasEnded() && m_startupPhase == kAssetPipelinePhase)
            stepSoon();
    });
}

void LoadInitialResources::updateStartupPhase(const Notification& notification)
{
    TRACE_LINE(kTraceInfo, "self={}, notification={}, startupPhase={}", static_cast<const void*>(this),
        notification.name, m_startupPhase);
    if (hasEnded() || m_startupPhase % 2 == 0) {
        ++m_ignoredCompletions;
        TRACE_LINE(kTraceWarn, "no start-up job waits in phase {}: completion ignored", m_startupPhase);
        return;
    }
    ++m_startupPhase;
    // A job started together with the one just done already runs: its phase waits for it at once.
    if (m_startupPhase <= m_startedThrough) {
        ++m_startupPhase;
        if (m_jobs)
            showProgress(*m_jobs);
    } else {
        stepSoon();
    }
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
    static constexpr const char* kNames[]
        = { "the server's configuration", "the player's data", "the asset pipeline", "analytics and texts",
              "the decorations' texts", "the decorations", "the stories", "the friends", "the newspaper", "the quests",
              "the gifts", "the launch report and requests", "the A/B tests", "the materials" };
    const int index = phase / 2;
    const char* name = phase == finalPhase ? "the garden" : index < int(std::size(kNames)) ? kNames[index] : "a job";
    // No total: whether the materials' phase runs is known only once the player's data is in.
    return fmt::format("start-up {}: {}", index + 1, name);
}

bool LoadInitialResources::isFinalPhase(const IStartupJobs& jobs, int phase) const
{
    return phase == (jobs.isUpgradeBuildingEnabled() ? kPhasesWithUpgrades - 1 : kPhasesWithoutUpgrades - 1);
}

void LoadInitialResources::startJob(IStartupJobs& jobs, int phase)
{
    switch (phase) {
    case 0: jobs.loadServerConfiguration(); break;
    case 2:
        jobs.uploadCrashData();
        jobs.loadBootstrapData();
        break;
    case kAssetPipelinePhase: jobs.createAssetPipeline(); break;
    case 6: jobs.startAnalyticsAndTexts(); break;
    case 8: jobs.loadDecorationTextManager(); break;
    case 10: jobs.loadDecorationData(); break;
    case 12: jobs.loadStoriesData(); break;
    case 14: jobs.initializeAllFriends(); break;
    case 16: jobs.loadNewsPaperData(); break;
    case 18:
        TRACE_LINE(kTraceInfo, "initiating getAllAvailableQuests service call...");
        jobs.getAllAvailableQuests();
        break;
    case 20:
        TRACE_LINE(kTraceInfo, "initiating getAllGifts service call...");
        jobs.getAllGifts();
        break;
    case 22:
        jobs.reportLaunch();
        jobs.loadRequestsData();
        break;
    case 24: jobs.loadABTestData(); break;
    case 26:
        TRACE_LINE(kTraceInfo, "initiating material.getmaterials service call...");
        jobs.getAllMaterials();
        break;
    default: break;
    }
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
    // Every phase waits before its job starts, so that a job answered at once is counted; the
    // machine stands in the first job's odd phase meanwhile.
    m_startedThrough = finalPhase - 2;
    m_startupPhase = kTogetherPhase + 1;
    jobs.startTogether([&] {
        for (int phase = kTogetherPhase; phase < finalPhase; phase += 2) {
            if (phase > kTogetherPhase)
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
        const int finalPhase = (jobs.isUpgradeBuildingEnabled() ? kPhasesWithUpgrades : kPhasesWithoutUpgrades) - 1;
        if (phase > m_startedThrough)
            ConsoleLog::info(phaseLine(phase, finalPhase));
        if (isFinalPhase(jobs, phase)) {
            jobs.buildViews();
            m_startupPhase += 2;
        } else if (phase <= m_startedThrough) {
            m_startupPhase += 1; // started together with an earlier job: it waits for that one
        } else if (phase == kTogetherPhase) {
            startTogether(jobs, finalPhase);
        } else {
            // Wait first, then start: a job that ends at once is still counted.
            m_startupPhase += 1;
            startJob(jobs, phase);
        }
    }
    if (showProgress(jobs) < 1.0)
        return false;
    m_completionToken.reset();
    m_worldReadyToken.reset();
    auto self = shared_from_this();
    success(Value());
    host.requestXPromoOffers();
    return true;
}

} // namespace tessaly
