// Launch to "system_ready", from the making of the composition root, against the local server on
// the machine's clock, beside its floor: the start-up phase machine with jobs that end at once,
// measured in the same loop, the two taking turns. Every launch must make the garden's renderer
// and draw with it, and every start-up job must be real (the newspaper, the quests, the gifts, the
// product list from the local store endpoint, the A/B values and the live tile's record), or the
// benchmark fails.
// Each launch runs in a process of its own (this program, started again with --one-launch), as a
// player's launch does: the graphics driver is loaded and its shaders compiled in every launch, and
// no launch inherits the heap or the caches of another. The floor runs here, between the launches.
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
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace tessaly;

namespace {

constexpr int kRounds = 3;
constexpr double kSettleLimitSeconds = 30;
constexpr double kLaunchBoundSeconds = 180;
// The child's command line, and the line it answers with on standard output.
constexpr std::string_view kOneLaunch = "--one-launch";
constexpr std::string_view kFiguresPrefix = "launch figures: ";
constexpr std::string_view kErrorPrefix = "launch failed: ";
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

// The resident megabytes of the graphics driver's own mappings (its compiler, the rasteriser, the
// GL dispatch): what the process holds for the software renderer on a machine without a GPU, on
// top of which the game's own memory sits. Their heap allocations are not among them.
double driverMappingsMegabytes()
{
    static constexpr std::string_view kDriverFiles[]
        = { "/dri/", "libLLVM", "libz3.", "libglapi.", "libEGL_mesa.", "libgbm.", "libGLdispatch.", "libdrm." };
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool driver = false;
    double kilobytes = 0;
    while (std::getline(smaps, line)) {
        // A mapping's header: "start-end perms offset dev inode [path]"; its fields follow.
        const auto dash = line.find('-');
        if (dash != std::string::npos && dash > 0 && line.find_first_not_of("0123456789abcdef") == dash) {
            driver = std::any_of(std::begin(kDriverFiles), std::end(kDriverFiles),
                [&](std::string_view name) { return line.find(name) != std::string::npos; });
        } else if (driver && line.rfind("Rss:", 0) == 0) {
            kilobytes += std::stod(line.substr(4));
        }
    }
    return kilobytes / 1024.0;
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
    // Of the settled figure: the graphics driver's libraries.
    double driverMb = 0;
    double peakMb = 0;
    std::string error;
};

LaunchRun launchOnce()
{
    LaunchRun run;
    resetPeakMemory();
    // The server is up and the player seeded before the clock starts; from there on everything
    // is the launch: the application home, the composition root, the window and the start-up.
    test::DevServerProcess server;
    if (Status started = server.start(); !started) {
        run.error = "the local server did not start: " + started.error();
        return run;
    }
    if (auto seeded = server.controlJson("/_control/player", { { "name", kPlayer } }); !seeded) {
        run.error = seeded.error();
        return run;
    }
    test::GameSessionOptions options;
    options.manualClock = false;
    options.backgroundWork = true;
    options.edition = "zh_tw";
    test::GameSession session(options, &server);
    const auto begin = std::chrono::steady_clock::now();
    if (Status status = session.boot(); !status) {
        run.error = status.error();
        return run;
    }
    if (auto ready = session.runToReady(); !ready) {
        run.error = ready.error();
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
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
    run.driverMb = driverMappingsMegabytes();
    run.peakMb = statusMegabytes("VmHWM:");
    return run;
}

// Run in the child: one launch, its figures (or its failure) as one line on standard output.
int oneLaunch()
{
    // The launch measured is the headless game's, which keeps the audio layer off the sound card
    // (apps/tessaly does the same): a machine without a sound device would otherwise wait out the
    // device's failed opening.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const LaunchRun run = launchOnce();
    if (!run.error.empty())
        std::printf("%s%s\n", kErrorPrefix.data(), run.error.c_str());
    else
        std::printf("%s%.6f %.3f %.3f %.3f %.3f %.3f\n", kFiguresPrefix.data(), run.seconds, run.settledMb,
            run.anonymousMb, run.fileMb, run.peakMb, run.driverMb);
    std::fflush(stdout);
    return run.error.empty() ? 0 : 1;
}

// One launch in a fresh process of this program.
LaunchRun launchInChild()
{
    LaunchRun run;
    test::TempHome folder;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    const test::ProcessRun child
        = test::runProcess(folder.root(), { self.string(), std::string(kOneLaunch) }, kLaunchBoundSeconds);
    const auto figures = child.out.find(kFiguresPrefix);
    if (figures == std::string::npos) {
        const auto failed = child.out.find(kErrorPrefix);
        run.error = failed != std::string::npos ? child.out.substr(
                        failed + kErrorPrefix.size(), child.out.find('\n', failed) - failed - kErrorPrefix.size())
                                                : "the launch's process ended (status " + std::to_string(child.status)
                + ") without figures: " + child.err.substr(child.err.size() > 400 ? child.err.size() - 400 : 0);
        return run;
    }
    std::istringstream in(child.out.substr(figures + kFiguresPrefix.size()));
    if (!(in >> run.seconds >> run.settledMb >> run.anonymousMb >> run.fileMb >> run.peakMb >> run.driverMb))
        run.error = "the launch's figures cannot be read";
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
        LaunchRun launch = launchInChild();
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
    if (argc == 2 && argv[1] == kOneLaunch)
        return oneLaunch();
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
    std::vector<double> launches, ratios, settled, anonymous, files, peaks, drivers;
    for (std::size_t i = 0; i < g_launches.size(); ++i) {
        launches.push_back(g_launches[i].seconds);
        ratios.push_back(g_launches[i].seconds / g_floor[i]);
        settled.push_back(g_launches[i].settledMb);
        anonymous.push_back(g_launches[i].anonymousMb);
        files.push_back(g_launches[i].fileMb);
        peaks.push_back(g_launches[i].peakMb);
        drivers.push_back(g_launches[i].driverMb);
    }
    // A job that ends at once costs the machine one tick: one per job, and one for the garden.
    const int ticks = (LoadInitialResources::kPhasesWithUpgrades + 1) / 2;
    std::printf(
        "\nLaunch to \"system_ready\", floor and launch in turns (median of %d; renderer drawing in each; every\n"
        "start-up job real: the newspaper, the quests, the gifts, the product list, the A/B values, the live\n"
        "tile's data):\n",
        kRounds);
    std::printf("  phase machine, jobs that end at once: %.3f s (%d ticks of %.2f s)\n", bench::medianOf(g_floor),
        ticks, LoadInitialResources::kUpdateFrequency);
    std::printf("  launch against the local server, a fresh process each: %.3f s (", bench::medianOf(launches));
    for (std::size_t i = 0; i < launches.size(); ++i)
        std::printf("%s%.3f", i ? ", " : "", launches[i]);
    std::printf(")\n");
    std::printf("  launch / phase machine of the same round: %.2fx (goal: at most 1.2x)\n", bench::medianOf(ratios));
    std::printf("  resident memory at the ready garden: %.1f MB (goal: under 120 MB), peak of the launch %.1f MB\n",
        bench::medianOf(settled), bench::medianOf(peaks));
    std::printf("    of it the process's own pages %.1f MB, mapped files (program, libraries, GL driver) %.1f MB\n",
        bench::medianOf(anonymous), bench::medianOf(files));
    std::printf("    of it the software GL driver's libraries (its shader compiler, the rasteriser) %.1f MB\n",
        bench::medianOf(drivers));
    return 0;
}
