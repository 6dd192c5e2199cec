// The ready garden standing still: the game (the real executable, against the local server) waits
// until its garden has settled and the popups the launch opened have come in, then reports the
// processor time it used per second of real time over 10 s, with the garden frames drawn and
// pictures composed meanwhile. Two gardens: one with the newspaper open and its stars turning (the
// quest banners under it stand still; goal: at most 0.02), and one at rest, reached as a player
// reaches it: the start's popups closed by taps on their buttons, then a tap on the top quest icon,
// which ends the banners' turns, and the taps that close what it opens. The game then waits for its
// frames to rest (nothing drawn, nothing changed, nothing moving), and fails naming what still
// waits when that does not come within a minute, rather than measure a garden that moves. At rest
// the game is measured in turns with a program that only wakes on a 20 Hz tick on one thread
// (bench_idle_sleeper, the least a program keeping the game's frame clock costs; goal: the game at
// most 1.5 times it). Run headless, and in a window on a virtual display when one can be had.
// A third garden rests while it builds: 50 buildings under construction for days, measured at
// rest in turns with the sleeper as well, headless and in the window (goal: the same 1.5 times). At rest each round's
// processor time per wake is printed too, the game's and the sleeper's.
#include "BenchSummary.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include "Alternating.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

namespace fs = std::filesystem;

// Ten seconds still; half a second in a smoke run, which only sees that the report comes.
const double kStillSeconds = bench::smoke() ? 0.5 : 10;
constexpr double kBoundSeconds = 180;
constexpr const char* kReportPrefix = "tessaly: idle ";
constexpr const char* kSleeperPrefix = "sleeper: idle ";
constexpr const char* kWakesMarker = "wakes a second: ";
constexpr double kSleeperWakesPerSecond = 20;
// At rest the game and the sleeper alternate this many times; the figures are their medians. A
// smoke run takes one turn of each: a second launch of the same game shows nothing new.
const int kRestRounds = bench::smoke() ? 1 : 3;
constexpr const char* kVirtualDisplay = "/usr/bin/xvfb-run";

struct Report {
    std::string line;
    double cpuPerSecond = -1;
    double wakesPerSecond = 0; // every thread's, as the game counts them
};

struct Figures {
    Report game;
    // At rest: the sleeper's figure of each round, and the game's.
    std::vector<double> sleeper;
    std::vector<double> games;
    // The game's processor time per wake of each round, in microseconds.
    std::vector<double> gameWakeMicros;
};

std::map<std::string, Figures> g_reports;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The buildings of the garden that builds, and the ground they stand on.
constexpr int kBuildingsUnderConstruction = 50;
constexpr int kBuildingGroundSide = 12;

// The demo player's garden with its ground widened and 50 statues placed just now, each taking
// days to build: the whole garden under construction while it is measured.
std::string buildingGardenBootstrap()
{
    constexpr const char* kStatueDid = "1107"; // a 1 x 1 piece built over time
    constexpr const char* kExpansionDid = "1502";
    std::ifstream in(test::DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
    nlohmann::json reply = nlohmann::json::parse(in, nullptr, false);
    if (reply.is_discarded())
        return {};
    nlohmann::json& record = reply["dataVO"];
    for (nlohmann::json& d : record["decoration_definitions"]) {
        if (d["did"] == kExpansionDid) {
            d["width"] = kBuildingGroundSide;
            d["length"] = std::to_string(kBuildingGroundSide);
        }
        if (d["did"] == kStatueDid)
            d["build_time"] = "864000";
    }
    nlohmann::json placed = nlohmann::json::array();
    nlohmann::json piece = record["museum_decorations"][0];
    const std::string now = std::to_string(std::time(nullptr));
    auto add = [&](int mdid, const char* did, int x, int z, const char* stage) {
        piece["mdid"] = mdid;
        piece["did"] = did;
        piece["loc_x"] = std::to_string(x);
        piece["loc_y"] = std::to_string(z);
        piece["cur_stage"] = stage;
        piece["created_time"] = now;
        placed.push_back(piece);
    };
    add(1, kExpansionDid, 0, 0, "1");
    for (int i = 0; i < kBuildingsUnderConstruction; ++i)
        add(100 + i, kStatueDid, 1 + i % 10, 1 + i / 10, "0");
    record["museum_decorations"] = placed;
    return reply.dump();
}

// Started on first use; stopped when the program ends. The demo garden's server, or the one whose
// garden is under construction.
test::DevServerProcess& server(bool building = false)
{
    static std::map<bool, std::unique_ptr<test::DevServerProcess>> servers;
    auto& s = servers[building];
    if (!s) {
        s = std::make_unique<test::DevServerProcess>();
        if (Status started = s->start(); !started)
            std::fprintf(stderr, "the local server did not start: %s\n", started.error().c_str());
        else if (building) {
            const std::string reply = buildingGardenBootstrap();
            if (Status written = s->writeReply("bootstrap.load", reply); reply.empty() || !written)
                std::fprintf(stderr, "the garden under construction could not be written\n");
        }
    }
    return *s;
}

// The idle report of one run of the game, or the reason there is none.
Report runGame(bool window, bool atRest, bool building, std::string& error)
{
    test::TempHome home;
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tessaly-dev";
    std::vector<std::string> args;
    if (window)
        args = { kVirtualDisplay, "-a", "-s", "-screen 0 1280x1024x24" };
    args.insert(args.end(),
        { program.string(), "--environment", server(building).environmentUrl(), "--home",
            (home.root() / "game").string(), "--idle-report", std::to_string(kStillSeconds) });
    if (atRest)
        args.push_back("--idle-at-rest");
    if (!window)
        args.push_back("--headless");
    test::ProcessOptions options;
    options.ownGroup = true;
    const test::ProcessRun run = test::runProcess(home.root(), args, kBoundSeconds, options);
    Report report;
    const auto at = run.out.find(kReportPrefix);
    if (run.status != 0 || at == std::string::npos) {
        // The game's own reason first (a rest that never came), else the start of its errors.
        const auto reason = run.err.find("tessaly: the garden did not come to rest");
        const std::string told = reason == std::string::npos
            ? run.err.substr(0, 400)
            : run.err.substr(reason, run.err.find('\n', reason) - reason);
        error = "exit " + std::to_string(run.status) + ", no idle report: " + told;
        return report;
    }
    report.line = run.out.substr(at, run.out.find('\n', at) - at);
    report.cpuPerSecond = std::stod(report.line.substr(std::string(kReportPrefix).size()));
    if (const auto wakes = report.line.find(kWakesMarker); wakes != std::string::npos) {
        double mainThread = 0;
        double others = 0;
        if (std::sscanf(report.line.c_str() + wakes + std::string(kWakesMarker).size(),
                "%lf on the main thread, %lf on the others", &mainThread, &others)
            == 2)
            report.wakesPerSecond = mainThread + others;
    }
    return report;
}

// The sleeper's processor time per wall second over the same stillness, or a negative number.
double runSleeper(std::string& error)
{
    test::TempHome home;
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "bench_idle_sleeper";
    const test::ProcessRun run
        = test::runProcess(home.root(), { program.string(), std::to_string(kStillSeconds) }, kBoundSeconds);
    const auto at = run.out.find(kSleeperPrefix);
    if (run.status != 0 || at == std::string::npos) {
        error = "the sleeper: exit " + std::to_string(run.status) + ", no report: " + run.err.substr(0, 400);
        return -1;
    }
    return std::stod(run.out.substr(at + std::string(kSleeperPrefix).size()));
}

struct Case {
    bool window;
    bool atRest;
    bool building = false;
};

std::string caseName(const Case& c)
{
    return std::string(c.building ? "50 building, at rest, "
                   : c.atRest     ? "at rest, "
                                  : "stars turning, ")
        + (c.window ? "window (virtual display)" : "headless");
}

void idle(benchmark::State& state, Case c)
{
    const bool window = c.window;
    if (window && !fs::exists(kVirtualDisplay)) {
        state.SkipWithError("no virtual display (xvfb-run) on this machine");
        return;
    }
    for (auto _ : state) {
        Figures figures;
        // The stars turning are judged on their own; at rest the game alternates with the sleeper.
        const int rounds = c.atRest ? kRestRounds : 1;
        for (int round = 0; round < rounds; ++round) {
            std::string error;
            figures.game = runGame(window, c.atRest, c.building, error);
            if (error.empty() && c.atRest)
                figures.sleeper.push_back(runSleeper(error));
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
            figures.games.push_back(figures.game.cpuPerSecond);
            if (figures.game.wakesPerSecond > 0)
                figures.gameWakeMicros.push_back(figures.game.cpuPerSecond / figures.game.wakesPerSecond * 1e6);
        }
        state.SetIterationTime(kStillSeconds * rounds);
        state.counters["cpu_s_per_s"] = median(figures.games);
        if (c.atRest) {
            state.counters["sleeper_cpu_s_per_s"] = median(figures.sleeper);
            state.counters["ratio"] = median(figures.games) / std::max(median(figures.sleeper), 1e-9);
        }
        g_reports[caseName(c)] = figures;
    }
}

BENCHMARK_CAPTURE(idle, headless, Case { false, false })
    ->Name("idle/ready_garden_headless")
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(idle, window, Case { true, false })->Name("idle/ready_garden_window")->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(idle, at_rest_headless, Case { false, true })
    ->Name("idle/garden_at_rest_headless")
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(idle, at_rest_window, Case { true, true })
    ->Name("idle/garden_at_rest_window")
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(idle, building_at_rest_headless, Case { false, true, true })
    ->Name("idle/garden_building_at_rest_headless")
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(idle, building_at_rest_window, Case { true, true, true })
    ->Name("idle/garden_building_at_rest_window")
    ->Iterations(1)
    ->UseManualTime();

// The kernel's memory-access sampling (DAMON) daemons that are running, by their state files.
std::vector<fs::path> memorySamplersOn()
{
    std::vector<fs::path> on;
    std::error_code error;
    for (const auto& kdamond : fs::directory_iterator("/sys/kernel/mm/damon/admin/kdamonds", error)) {
        std::string state;
        std::ifstream(kdamond.path() / "state") >> state;
        if (state == "on")
            on.push_back(kdamond.path() / "state");
    }
    return on;
}

} // namespace

int main(int argc, char** argv)
{
    if (!bench::runNamedBenchmarks(&argc, argv))
        return 1;
    if (g_reports.empty())
        return 0;
    constexpr double kGoal = 0.02;
    constexpr double kRestRatioGoal = 1.5;
    std::printf("\nThe ready garden standing still for %.1f s, processor seconds per wall second (goal <= %.3f with "
                "the stars turning; at rest, <= %.1fx a program waking on a 20 Hz tick, measured in turns, medians "
                "of %d):\n",
        kStillSeconds, kGoal, kRestRatioGoal, kRestRounds);
    for (const auto& [where, figures] : g_reports) {
        const double game = median(figures.games);
        if (figures.sleeper.empty()) {
            std::printf("  %-42s %.4f  goal %.3f %s  (%s)\n", where.c_str(), game, kGoal,
                game <= kGoal ? "met" : "missed", figures.game.line.c_str());
            continue;
        }
        const double sleeper = median(figures.sleeper);
        const double ratio = game / std::max(sleeper, 1e-9);
        std::printf("  %-42s %.4f  sleeper %.4f  %.2fx  goal %.1fx %s  (game %.4f-%.4f, sleeper %.4f-%.4f; %s)\n",
            where.c_str(), game, sleeper, ratio, kRestRatioGoal, ratio <= kRestRatioGoal ? "met" : "missed",
            *std::min_element(figures.games.begin(), figures.games.end()),
            *std::max_element(figures.games.begin(), figures.games.end()),
            *std::min_element(figures.sleeper.begin(), figures.sleeper.end()),
            *std::max_element(figures.sleeper.begin(), figures.sleeper.end()), figures.game.line.c_str());
        // A wake's cost by round: on a virtual machine one process of the same build can pay
        // several times another's for the same wakes, and the ratio follows those rounds.
        std::printf("  %-42s per wake, each round: the game", "");
        for (const double micros : figures.gameWakeMicros)
            std::printf(" %.0f", micros);
        std::printf(" us; the sleeper");
        for (const double cpu : figures.sleeper)
            std::printf(" %.0f", cpu / kSleeperWakesPerSecond * 1e6);
        std::printf(" us\n");
    }
    // Sampling clears the accessed bits of the pages it looks at; under a virtual machine's
    // paging, the next touch of each costs the game's wake, and a round whose working pages it
    // happens to sample pays several times another's. The sleeper touches too few to notice.
    for (const fs::path& sampler : memorySamplersOn())
        std::printf("Note: the kernel samples memory accesses on this machine (%s is on): a wake's cost then varies "
                    "from one round to another of the same build.\n",
            sampler.c_str());
    return 0;
}
