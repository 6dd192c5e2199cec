// The launch from exec to "system_ready", and the memory the game itself owns at the settled
// garden, each beside its floor measured in the same rounds.
// Every round starts the real game (this build's `tessaly`, headless, a fresh home) against the
// local server with the demo content, the steady clock read just before the fork; the game reports
// the time from there to "system_ready" and, once its garden has settled and drawn again, its
// private anonymous memory with the newspaper over the garden. Then the game starts again as a
// player meets it (a script of the script player: the start's popups closed by taps, the garden
// left alone) and reads its private anonymous memory there. Beside it, in the same round: the start-up phase machine
// with jobs that end at once (in this process), and a bare EGL + OpenGL ES 1 program (bench_launch_bare) from exec to
// its first frame of 1,000 quads, with its private anonymous memory after that frame. The floor of a round is the
// larger of the two times. The same game then launches, both ways, into a garden of 4,000 buildings: the memory a big
// garden adds. Every launch must be real: the game asks the server for the newspaper, the quests, the gifts and the A/B
// values, gets the product list and draws the live tile's record, or the benchmark fails.
// Each round then launches the floor, the bare program and the game again beside a load of this
// program's own (two threads spinning on the cores it runs on, which its children share), so
// that what the start does before main and before its first frame is measured where players'
// phones and CI live, a busy machine, as well as quiet.
// The headline is the time to the ready garden ("system_ready", the start-up's last phase ended and
// "game loading is done" on the console: the player can tap) over the bare program's exec to its
// first frame, quiet and beside that load.
// --game=PATH launches another build's game (to compare builds in the same rounds).
#include "PhaseFloor.h"

#include "Alternating.h"
#include "BenchSummary.h"
#include "LanternGarden.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace tessaly;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Three rounds; one in a smoke run.
const int kRounds = bench::smoke() ? 1 : 3;
constexpr double kLaunchBoundSeconds = 180;
constexpr std::string_view kGameReport = "tessaly: launch ";
constexpr std::string_view kBareReport = "bare first frame: ";
constexpr std::string_view kGameOption = "--game=";
// A level-6 player of the demo content: above the live tile's lowest level.
constexpr const char* kPlayer = "social";
// The big garden: 80 x 50 lanterns on an 80 x 80 expansion; two rows in a smoke run, which only
// sees that every launch of the round reports.
constexpr int kBigSide = 80;
const int kBigRows = bench::smoke() ? 2 : 50;
const int kBigBuildings = kBigSide * kBigRows;
const std::string kBigName = std::to_string(kBigBuildings) + " buildings";

// The start-up commands that must reach the server in every launch.
constexpr const char* kStartupCommands[]
    = { "newspaper.getNewsPaperData", "quest.getAllAvailableQuests", "gift.getAllGifts", "user.getABTestValues" };

fs::path g_game;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double loadAverage()
{
    double load = -1;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Started on first use: one server for the demo garden, one whose bootstrap holds the big garden.
test::DevServerProcess& server(bool big)
{
    static std::map<bool, std::unique_ptr<test::DevServerProcess>> servers;
    auto& s = servers[big];
    if (!s) {
        s = std::make_unique<test::DevServerProcess>();
        if (Status started = s->start(); !started)
            std::fprintf(stderr, "the local server did not start: %s\n", started.error().c_str());
        if (big)
            if (Status written
                = s->writeReply("bootstrap.load", bench::lanternGardenBootstrap(kBigSide, kBigBuildings));
                !written)
                std::fprintf(stderr, "the big garden cannot be written: %s\n", written.error().c_str());
    }
    return *s;
}

struct GameLaunch {
    double ready = 0; // exec to "system_ready", seconds
    double settled = 0; // exec to the settled garden, seconds
    double anonymousMib = 0;
    double residentMib = 0;
    std::size_t buildings = 0;
    double main = 0; // exec to main's first line (the libraries loaded, their initialisers run)
    double root = 0; // exec to the composition root made
    double glWait = -1; // the main thread held waiting for the GL context's thread; -1: not reported
    double processor = -1; // every thread's processor time to "system_ready"; -1: not reported
    std::string error;
};

GameLaunch launchGame(bool big)
{
    GameLaunch launch;
    test::DevServerProcess& s = server(big);
    if (auto seeded = s.controlJson("/_control/player", { { "name", kPlayer } }); !seeded) {
        launch.error = "the player cannot be seeded: " + seeded.error();
        return launch;
    }
    s.clearLog();
    test::TempHome home;
    test::ProcessOptions options;
    options.ownGroup = true;
    char start[64];
    std::snprintf(start, sizeof start, "%.6f", steadySeconds());
    const test::ProcessRun run = test::runProcess(home.root(),
        { g_game.string(), "--headless", "--environment", s.environmentUrl(), "--home", (home.root() / "game").string(),
            "--edition", "zh_tw", "--launch-report", start },
        kLaunchBoundSeconds, options);
    const auto at = run.out.find(kGameReport);
    if (run.status != 0 || at == std::string::npos) {
        launch.error = "the game (exit " + std::to_string(run.status)
            + ") made no launch report: " + run.err.substr(run.err.size() > 400 ? run.err.size() - 400 : 0);
        return launch;
    }
    const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
    std::size_t products = 0;
    int tile = 0;
    if (std::sscanf(line.c_str(),
            "tessaly: launch %lf s to system_ready; settled at %lf s; anonymous %lf MiB, resident %lf MiB; %zu "
            "products, live tile record %d, %zu buildings; main at %lf s, composition root at %lf s; waited %lf s "
            "for the GL context; processor %lf s",
            &launch.ready, &launch.settled, &launch.anonymousMib, &launch.residentMib, &products, &tile,
            &launch.buildings, &launch.main, &launch.root, &launch.glWait, &launch.processor)
        < 9) {
        launch.error = "the launch report cannot be read: " + line;
        return launch;
    }
    for (const char* command : kStartupCommands) {
        auto requests = s.requestsFor(command);
        if (!requests || requests->empty()) {
            launch.error = std::string("the launch made no request for ") + command;
            return launch;
        }
    }
    if (products == 0)
        launch.error = "the launch got no product list from the store endpoint";
    else if (!big && !tile)
        launch.error = "the live tile shows no record at the ready garden";
    else if (big && launch.buildings < std::size_t(kBigBuildings))
        launch.error = "the big garden holds " + std::to_string(launch.buildings) + " buildings";
    return launch;
}

struct BareLaunch {
    double firstFrame = 0;
    double anonymousMib = 0;
    double main = 0; // exec to its main
    double processor = 0; // every thread's processor time to its first frame
    std::string error;
};

BareLaunch launchBare()
{
    BareLaunch launch;
    test::TempHome folder;
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "bench_launch_bare";
    char start[64];
    std::snprintf(start, sizeof start, "%.6f", steadySeconds());
    const test::ProcessRun run = test::runProcess(folder.root(), { program.string(), start }, kLaunchBoundSeconds);
    const auto at = run.out.find(kBareReport);
    long kilobytes = 0;
    if (run.status != 0 || at == std::string::npos
        || std::sscanf(run.out.c_str() + at + kBareReport.size(), "%lf %ld %lf %lf", &launch.firstFrame, &kilobytes,
               &launch.main, &launch.processor)
            != 4) {
        launch.error = "the bare program (exit " + std::to_string(run.status) + ") drew no frame: " + run.err;
        return launch;
    }
    launch.anonymousMib = double(kilobytes) / 1024.0;
    return launch;
}

// A player's start: the newspaper that covers the ready garden closed with its Done and the
// social popup that follows with its own, each a finger's tap through the window, then the
// garden left alone; the memory is read there, as a player who stays in the garden leaves it.
// The script runs on the game's manual clock, so the popups' seconds are the same in every round.
constexpr const char* kPlayerScript = R"(start
wait notification system_ready within 120
wait view id:NewsPaper within 10
advance 4
tap id:newspaper.done
wait view id:socialDone within 5
advance 2
tap id:socialDone
wait gone id:socialDone within 5
advance 10
memory
)";

struct PlayerMemory {
    double anonymousMib = 0;
    std::size_t buildings = 0;
    std::string error;
};

PlayerMemory launchAsPlayer(bool big)
{
    PlayerMemory memory;
    test::DevServerProcess& s = server(big);
    if (auto seeded = s.controlJson("/_control/player", { { "name", kPlayer } }); !seeded) {
        memory.error = "the player cannot be seeded: " + seeded.error();
        return memory;
    }
    test::TempHome home;
    const fs::path script = home.root() / "player.script";
    std::ofstream(script) << kPlayerScript;
    test::ProcessOptions options;
    options.ownGroup = true;
    const test::ProcessRun run = test::runProcess(home.root(),
        { g_game.string(), "--headless", "--environment", s.environmentUrl(), "--home", (home.root() / "game").string(),
            "--edition", "zh_tw", "--script", script.string() },
        kLaunchBoundSeconds, options);
    const auto found = run.out.find("\"memory\":{");
    if (run.status != 0 || found == std::string::npos) {
        memory.error = "the player's start (exit " + std::to_string(run.status)
            + ") read no memory: " + run.err.substr(run.err.size() > 400 ? run.err.size() - 400 : 0);
        return memory;
    }
    const auto at = run.out.rfind('\n', found) + 1;
    const Json line = Json::parse(run.out.substr(at, run.out.find('\n', at) - at), nullptr, false);
    if (!line.contains("memory") || !line["memory"].contains("anonymousMiB")) {
        memory.error = "the memory line cannot be read";
        return memory;
    }
    memory.anonymousMib = line["memory"]["anonymousMiB"].get<double>();
    memory.buildings = line["memory"].value("buildings", std::size_t(0));
    if (big && memory.buildings < std::size_t(kBigBuildings))
        memory.error = "the big garden holds " + std::to_string(memory.buildings) + " buildings";
    return memory;
}

// Two threads spinning while it lives, on the cores this program may run on (its children run
// on the same ones): a machine busy with other work, the same in every round.
class BusyLoad {
public:
    BusyLoad()
    {
        for (int i = 0; i < kThreads; ++i)
            m_threads.emplace_back([this] {
                std::uint64_t spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    ++spins;
                m_spins += spins;
            });
    }
    ~BusyLoad()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;
    static constexpr int kThreads = 2;

private:
    std::atomic<bool> m_stop { false };
    std::atomic<std::uint64_t> m_spins { 0 };
    std::vector<std::thread> m_threads;
};

// The floor and the game's launch to "system_ready", taken together.
struct Launches {
    double phases = 0;
    BareLaunch bare;
    GameLaunch game;
    double floor() const { return std::max(phases, bare.firstFrame); }
};

struct Round {
    double phases = 0;
    BareLaunch bare;
    GameLaunch game;
    GameLaunch big;
    PlayerMemory played;
    PlayerMemory playedBig;
    Launches loaded;
    double load = 0;
    double floor() const { return std::max(phases, bare.firstFrame); }
};

std::vector<Round> g_rounds;

// The floor, the bare program and the game's two launches in turns, so all see the same load.
void BM_LaunchFromExec(benchmark::State& state)
{
    for (auto _ : state) {
        Round round;
        round.load = loadAverage();
        round.phases = bench::PhaseFloor::run();
        if (round.phases < 0) {
            state.SkipWithError("the phase machine did not end");
            return;
        }
        round.bare = launchBare();
        if (!round.bare.error.empty()) {
            state.SkipWithError(round.bare.error.c_str());
            return;
        }
        round.game = launchGame(false);
        if (!round.game.error.empty()) {
            state.SkipWithError(round.game.error.c_str());
            return;
        }
        round.big = launchGame(true);
        if (!round.big.error.empty()) {
            state.SkipWithError((kBigName + ": " + round.big.error).c_str());
            return;
        }
        round.played = launchAsPlayer(false);
        if (!round.played.error.empty()) {
            state.SkipWithError(round.played.error.c_str());
            return;
        }
        round.playedBig = launchAsPlayer(true);
        if (!round.playedBig.error.empty()) {
            state.SkipWithError((kBigName + ": " + round.playedBig.error).c_str());
            return;
        }
        {
            const BusyLoad busy;
            round.loaded.phases = bench::PhaseFloor::run();
            round.loaded.bare = launchBare();
            if (!round.loaded.bare.error.empty()) {
                state.SkipWithError(("under load: " + round.loaded.bare.error).c_str());
                return;
            }
            round.loaded.game = launchGame(false);
            if (!round.loaded.game.error.empty()) {
                state.SkipWithError(("under load: " + round.loaded.game.error).c_str());
                return;
            }
        }
        state.SetIterationTime(round.game.ready);
        g_rounds.push_back(round);
    }
}

BENCHMARK(BM_LaunchFromExec)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

template <class Field> std::vector<double> column(Field field)
{
    std::vector<double> values;
    for (const Round& round : g_rounds)
        values.push_back(field(round));
    return values;
}

void printSeries(const char* label, const std::vector<double>& values, const char* unit)
{
    std::printf("%s %.3f%s (", label, bench::medianOf(values), unit);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::printf("%s%.3f", i ? ", " : "", values[i]);
    std::printf(")\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string_view(argv[i]).rfind(kGameOption, 0) == 0)
            g_game = fs::absolute(std::string(std::string_view(argv[i]).substr(kGameOption.size())));
        else
            rest.push_back(argv[i]);
    }
    if (g_game.empty())
        g_game = fs::read_symlink("/proc/self/exe").parent_path() / "tessaly-dev";
    int restCount = int(rest.size());
    if (!bench::runNamedBenchmarks(&restCount, rest.data()))
        return 1;
    // A listing (--benchmark_list_tests) runs nothing, so there is nothing to sum up.
    if (g_rounds.empty())
        return 0;
    if (g_rounds.size() != std::size_t(kRounds)) {
        std::printf("\nA launch failed (see above): no figures.\n");
        return 1;
    }
    const std::vector<double> loads = column([](const Round& r) { return r.load; });
    std::printf("\nThe launch from exec, %d rounds taking turns (medians; each round's figures in brackets), load "
                "average %.1f to %.1f:\n",
        kRounds, *std::min_element(loads.begin(), loads.end()), *std::max_element(loads.begin(), loads.end()));
    std::printf("  game: %s\n", g_game.c_str());
    printSeries("  phase machine, jobs that end at once:", column([](const Round& r) { return r.phases; }), " s");
    printSeries("  bare EGL + GLES 1 program, exec to its first frame of 1,000 quads:",
        column([](const Round& r) { return r.bare.firstFrame; }), " s");
    printSeries("  the game, exec to \"system_ready\" (every start-up job real):",
        column([](const Round& r) { return r.game.ready; }), " s");
    printSeries("  launch / floor (the larger of the two above) of the same round:",
        column([](const Round& r) { return r.game.ready / r.floor(); }), "x (goal: at most 1.25x)");
    printSeries("  the ready garden (\"game loading is done\") / the bare program's first frame:",
        column([](const Round& r) { return r.game.ready / r.bare.firstFrame; }), "x (goal: at most 1.5x)");
    printSeries("  the game, exec to its main (libraries loaded, static initialisers run):",
        column([](const Round& r) { return r.game.main; }), " s (goal: at most 0.1 s)");
    printSeries("  the bare program, exec to its main:", column([](const Round& r) { return r.bare.main; }), " s");
    printSeries("  the game, exec to its composition root:", column([](const Round& r) { return r.game.root; }), " s");
    printSeries("  the game's processor time (every thread) to \"system_ready\" / the bare program's to its frame:",
        column([](const Round& r) { return r.game.processor / std::max(r.bare.processor, 1e-6); }),
        "x (negative: a build that does not report it)");
    printSeries("  the game's processor time to \"system_ready\":",
        column([](const Round& r) { return r.game.processor; }), " s");
    printSeries(
        "  the bare program's to its first frame:", column([](const Round& r) { return r.bare.processor; }), " s");
    printSeries("  the game's main thread held waiting for the GL context's thread:",
        column([](const Round& r) { return r.game.glWait; }), " s (goal: none; -1: a build that does not report it)");
    printSeries("  the game, exec to the settled garden:", column([](const Round& r) { return r.game.settled; }), " s");
    std::printf("The same launches beside this program's own load (%d threads spinning on its cores), in the same "
                "rounds:\n",
        BusyLoad::kThreads);
    printSeries(
        "  phase machine, jobs that end at once:", column([](const Round& r) { return r.loaded.phases; }), " s");
    printSeries("  bare program, exec to its first frame:",
        column([](const Round& r) { return r.loaded.bare.firstFrame; }), " s");
    printSeries(
        "  the game, exec to \"system_ready\":", column([](const Round& r) { return r.loaded.game.ready; }), " s");
    printSeries("  launch / floor under load:",
        column([](const Round& r) { return r.loaded.game.ready / r.loaded.floor(); }), "x (goal: at most 1.5x)");
    printSeries("  the ready garden / the bare program's first frame, under load:",
        column([](const Round& r) { return r.loaded.game.ready / r.loaded.bare.firstFrame; }), "x (goal: at most 2x)");
    printSeries("  the game, exec to its main:", column([](const Round& r) { return r.loaded.game.main; }), " s");
    printSeries(
        "  the bare program, exec to its main:", column([](const Round& r) { return r.loaded.bare.main; }), " s");
    printSeries("  the game's main / the bare program's:",
        column([](const Round& r) { return r.loaded.game.main / std::max(r.loaded.bare.main, 1e-6); }), "x");
    printSeries(
        "  the game, exec to its composition root:", column([](const Round& r) { return r.loaded.game.root; }), " s");
    printSeries("  the game's processor time to \"system_ready\" / the bare program's to its frame:",
        column([](const Round& r) { return r.loaded.game.processor / std::max(r.loaded.bare.processor, 1e-6); }), "x");
    std::printf("Private anonymous memory (smaps_rollup \"Anonymous\"), where a player stays: the start's popups "
                "closed by taps, then 10 s of the garden:\n");
    printSeries("  the game at the settled garden, popups closed:",
        column([](const Round& r) { return r.played.anonymousMib; }), " MiB");
    printSeries("  bare EGL + GLES 1 program after one frame:",
        column([](const Round& r) { return r.bare.anonymousMib; }), " MiB");
    printSeries(
        "  the game's excess:", column([](const Round& r) { return r.played.anonymousMib - r.bare.anonymousMib; }),
        " MiB (goal: at most 20 MiB)");
    printSeries(("  " + kBigName + ", popups closed:").c_str(),
        column([](const Round& r) { return r.playedBig.anonymousMib; }), " MiB");
    printSeries(("  " + kBigName + " add:").c_str(),
        column([](const Round& r) { return r.playedBig.anonymousMib - r.played.anonymousMib; }),
        " MiB (goal: at most 8 MiB)");
    std::printf("The same 2 s after the launch's garden settled, the newspaper over it:\n");
    printSeries("  the game, newspaper open:", column([](const Round& r) { return r.game.anonymousMib; }), " MiB");
    printSeries(("  " + kBigName + ", newspaper open:").c_str(),
        column([](const Round& r) { return r.big.anonymousMib; }), " MiB");
    printSeries("  resident at the settled garden:", column([](const Round& r) { return r.game.residentMib; }), " MiB");
    return 0;
}
