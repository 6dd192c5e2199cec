// Launch to "system_ready" against the local server, on the machine's clock, against its floor: the
// start-up phase machine with jobs that end at once, measured in the same loop, the two taking
// turns. Every launch must make the garden's renderer and draw with it, and every start-up job must
// be real (the newspaper, the quests, the gifts, the product list from the local store endpoint, the
// A/B values and the live tile's record), or the benchmark fails.
// The player is one the live tile shows for, on the iPad's traditional edition. Memory is read once
// the garden has settled (the stream manager idle and a frame drawn after), with the peak resident
// memory of the whole launch beside it.
#include "PhaseFloor.h"

#include "Alternating.h"
#include "app/GameViewController.h"
#include "app/startup/LoadInitialResources.h"
#include "foundation/RunLoop.h"
#include "isoEngine/isoRenderer/EAGLView.h"
#include "social/InviteTileManager.h"
#include "store/ProductIDCollection.h"
#include "support/GameSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

constexpr int kRounds = 3;
constexpr double kSettleLimitSeconds = 30;
// A level-6 player of the demo content: above the live tile's lowest level.
constexpr const char* kPlayer = "social";

// The start-up jobs that talk to the game server, by their command.
struct StartupJob {
    const char* name;
    const char* command;
};
constexpr StartupJob kStartupJobs[] = {
    { "the newspaper", "newspaper.getNewsPaperData" },
    { "the quests", "quest.getAllAvailableQuests" },
    { "the gifts", "gift.getAllGifts" },
    { "the A/B values", "user.getABTestValues" },
};

// The live tile made, with the record it drew (whether it shows depends on what covers the
// garden).
bool liveTileDrawn()
{
    auto tile = InviteTileManager::existingInstance();
    const Value state = tile ? tile->state() : Value();
    return state["exists"].isBool() && state["exists"].asBool() && state["record"].isKeyed()
        && !state["record"].entries().empty();
}

// The first start-up job that did not really run; empty when every one did. The product list is
// real when the store endpoint's products reached the cache (the store stand-in's own routes stay
// out of the request log); the live tile's when the tile holds a record drawn from the friends and
// the rules (the demo rules leave the cross-promotion offers off).
std::string missingStartupJob(test::DevServerProcess& server)
{
    auto log = server.requestLog();
    if (!log)
        return "the server's log cannot be read: " + log.error();
    for (const StartupJob& job : kStartupJobs) {
        const bool seen = std::any_of(log->begin(), log->end(),
            [&](const auto& entry) { return entry.value("command", std::string()) == job.command; });
        if (!seen)
            return std::string("the launch made no request for ") + job.name;
    }
    auto products = ProductIDCollection::readCache();
    if (ProductIDCollection::sharedInstance()->requestsStarted() == 0 || !products || products->empty())
        return "the launch got no product list from the store endpoint";
    if (!liveTileDrawn())
        return "the live tile shows no record at the ready garden";
    return {};
}

// A /proc/self/status field in megabytes ("VmRSS:", "VmHWM:").
double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}

// The peak resident memory starts again from what the process holds now.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct LaunchRun {
    double seconds = 0;
    double settledMb = 0;
    // Of the settled figure: the process's own pages (heap, stacks, buffers) and the mapped files
    // (the program, its libraries and the graphics driver's compiler).
    double anonymousMb = 0;
    double fileMb = 0;
    double peakMb = 0;
    std::string error;
};

LaunchRun launchOnce()
{
    LaunchRun run;
    resetPeakMemory();
    test::GameSessionOptions options;
    options.manualClock = false;
    options.backgroundWork = true;
    options.edition = "zh_tw";
    test::GameSession session(options);
    if (Status status = session.boot(); !status) {
        run.error = status.error();
        return run;
    }
    if (Status seeded = session.step(std::string("server player ") + kPlayer); !seeded) {
        run.error = seeded.error();
        return run;
    }
    auto seconds = session.runToReady();
    if (!seconds) {
        run.error = seconds.error();
        return run;
    }
    run.seconds = *seconds;
    auto controller = GameViewController::sharedInstance();
    if (!controller->eaglView() || !controller->eaglView()->renderer()) {
        run.error = "the launch made no garden renderer";
        return run;
    }
    const std::uint64_t drawnAtReady = controller->framesDrawn();
    if (!RunLoop::main().runUntil(
            [&] { return controller->isGardenSettled() && controller->framesDrawn() > drawnAtReady; },
            kSettleLimitSeconds)) {
        run.error = "the garden did not settle or draw";
        return run;
    }
    // The live tile draws its first record on the garden's first ticks.
    RunLoop::main().runUntil(liveTileDrawn, kSettleLimitSeconds);
    if (std::string missing = missingStartupJob(session.server()); !missing.empty()) {
        run.error = missing;
        return run;
    }
    run.settledMb = statusMegabytes("VmRSS:");
    run.anonymousMb = statusMegabytes("RssAnon:");
    run.fileMb = statusMegabytes("RssFile:");
    run.peakMb = statusMegabytes("VmHWM:");
    return run;
}

std::vector<double> g_floor;
std::vector<LaunchRun> g_launches;

// The floor and the launch in turns, so both see the same load.
void BM_LaunchAgainstFloor(benchmark::State& state)
{
    for (auto _ : state) {
        const double floor = bench::PhaseFloor::run();
        if (floor < 0) {
            state.SkipWithError("the phase machine did not end");
            return;
        }
        LaunchRun launch = launchOnce();
        if (!launch.error.empty()) {
            state.SkipWithError(launch.error.c_str());
            return;
        }
        g_floor.push_back(floor);
        g_launches.push_back(launch);
        state.SetIterationTime(launch.seconds);
    }
}

BENCHMARK(BM_LaunchAgainstFloor)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A listing (--benchmark_list_tests) runs nothing, so there is nothing to sum up.
    if (g_floor.empty() && g_launches.empty())
        return 0;
    if (g_launches.size() != std::size_t(kRounds)) {
        std::printf("\nA launch failed (see above): no figures.\n");
        return 1;
    }
    std::vector<double> launches, ratios, settled, anonymous, files, peaks;
    for (std::size_t i = 0; i < g_launches.size(); ++i) {
        launches.push_back(g_launches[i].seconds);
        ratios.push_back(g_launches[i].seconds / g_floor[i]);
        settled.push_back(g_launches[i].settledMb);
        anonymous.push_back(g_launches[i].anonymousMb);
        files.push_back(g_launches[i].fileMb);
        peaks.push_back(g_launches[i].peakMb);
    }
    const double nominal = LoadInitialResources::kPhasesWithUpgrades * LoadInitialResources::kUpdateFrequency;
    std::printf(
        "\nLaunch to \"system_ready\", floor and launch in turns (median of %d; renderer drawing in each; every\n"
        "start-up job real: the newspaper, the quests, the gifts, the product list, the A/B values, the live\n"
        "tile's data):\n",
        kRounds);
    std::printf("  phase machine, jobs that end at once: %.3f s (nominal 29 phases x 0.05 s: %.3f s)\n",
        bench::medianOf(g_floor), nominal);
    std::printf("  launch against the local server:     %.3f s\n", bench::medianOf(launches));
    std::printf("  launch / phase machine of the same round: %.2fx (goal: at most 1.2x)\n", bench::medianOf(ratios));
    std::printf("  resident memory at the ready garden: %.1f MB (goal: under 120 MB), peak of the launch %.1f MB\n",
        bench::medianOf(settled), bench::medianOf(peaks));
    std::printf("    of it the process's own pages %.1f MB, mapped files (program, libraries, GL driver) %.1f MB\n",
        bench::medianOf(anonymous), bench::medianOf(files));
    return 0;
}
