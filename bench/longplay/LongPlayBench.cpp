// A long evening of play in one process: the whole client against the local server on the
// manual clock plays the same loop again and again, as a player does for an hour: the tea-house
// scene with two finds, a miss and a hint, left by its home button; a stone lantern bought from
// the drawer, placed and sold; the quest caretaker's popup opened from its quest icon and closed;
// the clock moved on. After every loop the process's private memory is read (after a trim, so
// that only what is held counts) and the processor time the loop took. Goals: at most 0.05 MiB a
// loop (least squares over the loops after the tenth), and the processor per loop at the last
// tenth within 10 % of the first tenth's. A smoke run plays three loops and fails on an error.
#include "BenchSummary.h"
#include "foundation/DeviceInfo.h"
#include "foundation/HeapSettings.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"

#include "Alternating.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tessaly;

namespace {

const int kLoops = bench::smoke() ? 3 : 200;
// The loops a fit leaves out: the first plays fill the caches a long evening keeps.
constexpr int kSettlingLoops = 10;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kMiBPerLoopGoal = 0.05;
constexpr double kProcessorDriftGoal = 0.10;
constexpr const char* kLevelUp = "LevelUpPopup";

// One loop after the scene has come to play. The lantern is bought onto a cell of its own and
// sold again; the garden is moved aside for the sale so that the sale's popover stands clear of
// the bars, and back afterwards.
constexpr const char* kLoopAfterStart = R"(advance 1.5
tap-clip teapot
advance 1
tap-clip vase
advance 1.5
tap 600,620
advance 0.5
tap id:hintButton
advance 6
tap id:hogHomeButton
wait view id:leftButton within 2
popup-button left
scene-wait garden within 10
advance 2
tap id:bottomHud.buildButton
advance 2
tap id:drawer.tabButton.decoration
advance 2
tap id:buildTile-deco_stone_lantern/id:buildTile.buyFront
advance 1
garden-drag preview 7 2
garden-press placement.acceptButton
wait notification activateIsoLayer
advance 0.5
garden-press placement.cancelButton
drawer-close
post resetModes
advance 1
drag 600,600 440,600
advance 0.5
force-garden-mode edit
garden-tap 7 2
garden-press edit.sellButton
advance 1
garden-press sell.sellButton
advance 1
garden-press bar.homeButton
advance 1
drag 440,600 600,600
advance 0.5
tap id:questIcon-4
wait view id:QuestReminderPopUp within 2
advance 1
tap id:questReminder.close
advance 1
advance 30
)";

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct LoopFigures {
    std::vector<double> mib; // private memory after each loop
    std::vector<double> cpu; // processor seconds of each loop
};

// The slope of the least-squares line through (i, values[i]) for i >= from.
double slope(const std::vector<double>& values, std::size_t from)
{
    if (values.size() < from + 2)
        from = 0;
    const std::size_t n = values.size() - from;
    if (n < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = from; i < values.size(); ++i) {
        const double x = double(i);
        sx += x;
        sy += values[i];
        sxx += x * x;
        sxy += x * values[i];
    }
    const double d = double(n) * sxx - sx * sx;
    return d != 0 ? (double(n) * sxy - sx * sy) / d : 0;
}

// The median processor seconds of the loops in [from, to).
double medianCpu(const std::vector<double>& cpu, std::size_t from, std::size_t to)
{
    std::vector<double> part(cpu.begin() + long(from), cpu.begin() + long(std::min(to, cpu.size())));
    return bench::medianOf(part);
}

std::optional<LoopFigures> g_figures;

// The demo player with energy, hints and silver for every loop of the evening, at the last level.
std::string eveningBootstrap()
{
    std::ifstream in(test::DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
    nlohmann::json reply = nlohmann::json::parse(in, nullptr, false);
    if (reply.is_discarded())
        return {};
    nlohmann::json& user = reply["dataVO"]["user"];
    user["energy"] = std::to_string(5 * kLoops + 100);
    user["hints"] = std::to_string(kLoops + 10);
    user["ingame_cash"] = std::to_string(200 * kLoops + 5000);
    // At the last level: the purchases' experience opens no level-up popup partway through a loop.
    user["xp"] = 19500;
    return reply.dump();
}

Status startScene(test::GameSession& session)
{
    for (const char* line : { "play-scene 1001", "scene-wait loading within 20" })
        if (Status done = session.step(line); !done)
            return Status::failure(std::string(line) + ": " + done.error());
    // The scene's story dialogue comes before its first play only.
    for (int i = 0; i < 60; ++i) {
        if (session.step("scene-wait playing within 0.5"))
            return {};
        (void)session.step("dialogue close within 0.5");
    }
    return Status::failure("the scene never came to play");
}

// The rest of the loop, line by line: a level reached on the way (the purchases bring experience)
// opens its popup over the garden, which the player closes before going on.
Status playRest(test::GameSession& session)
{
    std::string_view rest = kLoopAfterStart;
    for (std::size_t line = 1; !rest.empty(); ++line) {
        const std::size_t end = rest.find('\n');
        const std::string_view step = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        for (int i = 0; i < 3 && ViewManager::sharedInstance()->getPopupIfOpen(kLevelUp); ++i)
            for (const char* close : { "tap id:LevelUpPopup/outlet:closeButton", "advance 1" })
                if (Status closed = session.step(close); !closed)
                    return Status::failure(std::string(close) + ": " + closed.error());
        if (Status done = session.step(step); !done)
            return Status::failure("line " + std::to_string(line) + ": " + std::string(step) + ": " + done.error());
    }
    return {};
}

void longPlay(benchmark::State& state)
{
    for (auto _ : state) {
        test::GameSessionOptions options;
        test::GameSession session(options);
        if (Status booted = session.boot(); !booted) {
            state.SkipWithError(("boot: " + booted.error()).c_str());
            return;
        }
        const std::string bootstrap = eveningBootstrap();
        if (bootstrap.empty() || !session.server().writeReply("bootstrap.load", bootstrap)) {
            state.SkipWithError("the evening's player could not be written");
            return;
        }
        if (auto ready = session.runToReady(); !ready) {
            state.SkipWithError(("start: " + ready.error()).c_str());
            return;
        }
        if (Status settled = session.step("advance 2"); !settled) {
            state.SkipWithError(settled.error().c_str());
            return;
        }
        LoopFigures figures;
        for (int loop = 0; loop < kLoops; ++loop) {
            const double cpu0 = processCpuSeconds();
            Status played = startScene(session);
            if (played)
                played = playRest(session);
            const double cpu1 = processCpuSeconds();
            if (!played) {
                state.SkipWithError(("loop " + std::to_string(loop + 1) + ": " + played.error()).c_str());
                return;
            }
            HeapSettings::returnFreedHeap();
            figures.cpu.push_back(cpu1 - cpu0);
            figures.mib.push_back(double(DeviceInfo::anonymousMemory()) / kMiB);
        }
        const std::size_t n = figures.cpu.size();
        const std::size_t tenth = std::max<std::size_t>(1, n / 10);
        const double first = medianCpu(figures.cpu, 0, tenth);
        const double last = medianCpu(figures.cpu, n - tenth, n);
        state.SetIterationTime(std::accumulate(figures.cpu.begin(), figures.cpu.end(), 0.0));
        state.counters["loops"] = double(n);
        state.counters["mib_per_loop"] = slope(figures.mib, kSettlingLoops);
        state.counters["mib_first"] = figures.mib.front();
        state.counters["mib_last"] = figures.mib.back();
        state.counters["cpu_ms_first_tenth"] = first * 1000;
        state.counters["cpu_ms_last_tenth"] = last * 1000;
        g_figures = std::move(figures);
    }
}

BENCHMARK(longPlay)
    ->Name("long_play/tea_house_lantern_quest")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!bench::runNamedBenchmarks(&argc, argv))
        return 1;
    if (!g_figures)
        return 0;
    const LoopFigures& f = *g_figures;
    const std::size_t n = f.cpu.size();
    const std::size_t tenth = std::max<std::size_t>(1, n / 10);
    const double perLoop = slope(f.mib, kSettlingLoops);
    const double first = medianCpu(f.cpu, 0, tenth);
    const double last = medianCpu(f.cpu, n - tenth, n);
    const double drift = first > 0 ? last / first - 1 : 0;
    std::printf("\nA long evening of play, %zu loops in one process (scene with finds, a miss and a hint; a lantern "
                "bought, placed and sold; a quest popup opened and closed; the clock moved on):\n",
        n);
    std::printf("  private memory  %.1f MiB after the first loop, %.1f MiB after the last; %.4f MiB a loop after the "
                "%dth (least squares)  goal <= %.2f %s\n",
        f.mib.front(), f.mib.back(), perLoop, kSettlingLoops, kMiBPerLoopGoal,
        perLoop <= kMiBPerLoopGoal ? "met" : "missed");
    std::printf("  processor       %.1f ms a loop at the first tenth, %.1f ms at the last (medians of %zu): %+.1f %%  "
                "goal within %.0f %% %s\n",
        first * 1000, last * 1000, tenth, drift * 100, kProcessorDriftGoal * 100,
        std::abs(drift) <= kProcessorDriftGoal ? "met" : "missed");
    return 0;
}
