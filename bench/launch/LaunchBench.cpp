// Launch to "system_ready" against the local server, on the machine's clock, printed beside the
// floor of the start-up phase machine measured in the same run (the same action with jobs that end
// at once) and its nominal floor of 29 phases of 0.05 s, and the resident memory once the garden is
// ready.
#include "PhaseFloor.h"

#include "app/startup/LoadInitialResources.h"
#include "support/GameSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

std::vector<double> g_floor;
std::vector<double> g_launch;
double g_residentMb = 0;

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_PhaseFloor(benchmark::State& state)
{
    for (auto _ : state) {
        double seconds = bench::PhaseFloor::run();
        if (seconds < 0) {
            state.SkipWithError("the phase machine did not end");
            return;
        }
        g_floor.push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_Launch(benchmark::State& state)
{
    for (auto _ : state) {
        test::GameSessionOptions options;
        options.manualClock = false;
        options.backgroundWork = true;
        test::GameSession session(options);
        if (Status status = session.boot(); !status) {
            state.SkipWithError(status.error().c_str());
            return;
        }
        auto seconds = session.runToReady();
        if (!seconds) {
            state.SkipWithError(seconds.error().c_str());
            return;
        }
        g_launch.push_back(*seconds);
        g_residentMb = std::max(g_residentMb, residentMegabytes());
        state.SetIterationTime(*seconds);
    }
}

BENCHMARK(BM_PhaseFloor)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Launch)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A listing (--benchmark_list_tests) runs nothing, so there is nothing to sum up.
    if (g_floor.empty() && g_launch.empty())
        return 0;
    const double nominal = LoadInitialResources::kPhasesWithUpgrades * LoadInitialResources::kUpdateFrequency;
    const double floor = median(g_floor);
    std::printf("\nLaunch to \"system_ready\" (median of the runs):\n");
    std::printf("  phase machine, jobs that end at once: %.3f s (one tick per job)\n", floor);
    std::printf("  phase machine floor, 29 phases x 0.05 s: %.3f s\n", nominal);
    if (!g_launch.empty()) {
        const double launch = median(g_launch);
        std::printf("  launch against the local server: %.3f s, %.2fx the 29-phase floor (goal: within 1.2x), "
                    "%.2fx the measured machine\n",
            launch, launch / nominal, floor > 0 ? launch / floor : 0.0);
        std::printf("  resident memory at the ready garden: %.1f MB (goal: under 120 MB)\n", g_residentMb);
    }
    return 0;
}
