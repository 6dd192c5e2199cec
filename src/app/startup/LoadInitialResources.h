#pragma once

#include "foundation/NotificationCenter.h"
#include "server/actionInterface/Action.h"
#include "server/boot/StartupDone.h"

#include <memory>
#include <set>
#include <string>

namespace tessaly {

class IStartupHost;
class IStartupJobs;

// The start-up action: brings the client from an empty process to a playable garden. Its jobs are
// the rows of one table (LoadInitialResources.cpp): row N is phase 2N, with its console line and
// how it starts. A 0.05 s timer ticks the machine: an even phase starts its job, handing it its
// report, and moves to the odd phase after it, which waits for that report; a report steps the
// machine at once, without waiting for the next tick. So do a streamed job's last file (the stream
// pumps on the loop's next pass during the start-up) and the graphics driver's thread being done
// (kWorldReady). The jobs up to the texts run one after another, since each needs what the one
// before loaded; the rows marked "together" (from the decorations' texts on, kTogetherPhase) need
// only those, so they start together in one step, their server calls going out at once and their
// replies reaching their owners in the order the jobs started (IStartupJobs::startTogether).
// Their phases then pass one report each, in the rows' order. The last phase builds the views;
// the progress then reaches 1 and the action reports success to the main view controller.
//
// A report counts once, from a job that has started: a second one, or one after the end, is traced
// and ignored (ignoredCompletions), so no job is ever skipped. A job started together with earlier
// ones that reports before them is held until its phase waits.
class LoadInitialResources : public Action {
public:
    static constexpr const char* kClassName = "LoadInitialResources";
    static constexpr double kUpdateFrequency = 0.05;
    static constexpr int kPhasesWithUpgrades = 29;
    static constexpr int kPhasesWithoutUpgrades = 27;
    // The phase that starts the asset pipeline, the first to need the garden's world.
    static constexpr int kAssetPipelinePhase = 4;
    // How many ticks that phase lets pass for the graphics driver's thread before it takes the
    // world all the same (waiting for it then): a second, where the driver loads in a third of one.
    static constexpr int kWorldWaitTicks = 20;
    // Posted on the main thread once the graphics driver's thread has made its context: the
    // asset pipeline's phase, waiting for the world, steps then rather than at its next tick.
    static constexpr const char* kWorldReady = "startup_world_ready";
    // The first phase whose job starts together with every later one (the table's first row
    // marked so).
    static constexpr int kTogetherPhase = 8;

    // One start-up job: a row of the table.
    struct Job {
        // Alone: after the job before it has reported. Together: in one step with the rows after
        // it that say so (their replies still reach their owners in the rows' order).
        enum class Start { Alone, Together };
        enum class Runs { Always, WithUpgrades };
        // What the phase's console line says it loads.
        const char* loads;
        Start starts;
        Runs runs;
        // Starts the job; its owner calls `done` once its first load is in.
        void (*start)(IStartupJobs& jobs, StartupDone done);
    };

    LoadInitialResources();
    ~LoadInitialResources() override;

    void execute() override;
    void update(Timer& timer) override;
    // The report of the job of `phase` (even): the machine steps when that phase waits for it.
    void jobDone(int phase);

    // Whether a start-up's step waits on the loop's next pass (a completion heard, the next job
    // not yet started): a script's clock holds for it, as for a reply. Main thread only.
    static bool anyStepPosted() { return s_postedSteps > 0; }

    int startupPhase() const { return m_startupPhase; }
    void setStartupPhase(int phase) { m_startupPhase = phase; }
    // Reports ignored: a job's second, or one after the end.
    int ignoredCompletions() const { return m_ignoredCompletions; }
    // Reports that counted, in every start-up of the process. Main thread only.
    static int countedReports() { return s_countedReports; }
    // The console line as an even phase starts: "start-up N: what it loads", the garden's views
    // (the final phase) last.
    static std::string phaseLine(int phase, int finalPhase);

private:
    // The even phase's job, handed its report.
    void startJob(IStartupJobs& jobs, int phase);
    // The final phase: the one after the last job that runs.
    static int finalPhaseOf(const IStartupJobs& jobs);
    bool isFinalPhase(const IStartupJobs& jobs, int phase) const;
    // The jobs from kTogetherPhase to the last one, started in one go.
    void startTogether(IStartupJobs& jobs, int finalPhase);
    // One step of the machine: starts the even phase's job and shows the progress; true once the
    // start-up has ended.
    bool step(IStartupHost& host, IStartupJobs& jobs);
    // Shows the phase on the bar when it moved; answers the progress.
    double showProgress(IStartupJobs& jobs);
    // A step on the loop's next turn, once a completion has moved the machine to an even phase.
    void stepSoon();
    void stepNow();

    int m_startupPhase = 0;
    int m_ignoredCompletions = 0;
    // The phases whose jobs have reported.
    std::set<int> m_reported;
    int m_worldWaitTicks = 0;
    // The last even phase whose job has started (the jobs started together run ahead).
    int m_startedThrough = -1;
    // The phase the bar last showed.
    int m_shownPhase = -1;
    bool m_stepPosted = false;
    void setStepPosted(bool posted);
    static inline int s_postedSteps = 0;
    static inline int s_countedReports = 0;
    std::weak_ptr<IStartupHost> m_gameViewController;
    std::shared_ptr<IStartupJobs> m_jobs;
    ObserverToken m_worldReadyToken;
};

} // namespace tessaly
