// The ready garden standing still: the game (the real executable, against the local server) waits
// until its garden has settled and the popups the launch opened have come in, then reports the
// processor time it used per second of real time over 10 s, with the garden frames drawn and
// pictures composed meanwhile. Two gardens: one with the newspaper open, its stars turning and the
// quest banner bouncing (goal: at most 0.02), and one at rest, the popups closed and the banners
// still, with nothing animating (goal: at most 0.005). Run headless, and in a window on a virtual
// display when one can be had.
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include "Alternating.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

namespace fs = std::filesystem;

// Ten seconds still; two in a smoke run, which only sees that the report comes.
const double kStillSeconds = bench::smoke() ? 2 : 10;
constexpr double kBoundSeconds = 180;
constexpr const char* kReportPrefix = "tessaly: idle ";
constexpr const char* kVirtualDisplay = "/usr/bin/xvfb-run";

struct Report {
    std::string line;
    double cpuPerSecond = -1;
};

std::map<std::string, Report> g_reports;

// Started on first use; stopped when the program ends.
test::DevServerProcess& server()
{
    static const std::unique_ptr<test::DevServerProcess> s = [] {
        auto made = std::make_unique<test::DevServerProcess>();
        if (Status started = made->start(); !started)
            std::fprintf(stderr, "the local server did not start: %s\n", started.error().c_str());
        return made;
    }();
    return *s;
}

// The idle report of one run of the game, or the reason there is none.
Report runGame(bool window, bool atRest, std::string& error)
{
    test::TempHome home;
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tessaly";
    std::vector<std::string> args;
    if (window)
        args = { kVirtualDisplay, "-a", "-s", "-screen 0 1280x1024x24" };
    args.insert(args.end(),
        { program.string(), "--environment", server().environmentUrl(), "--home", (home.root() / "game").string(),
            "--idle-report", std::to_string(kStillSeconds) });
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
        error = "exit " + std::to_string(run.status) + ", no idle report: " + run.err.substr(0, 400);
        return report;
    }
    report.line = run.out.substr(at, run.out.find('\n', at) - at);
    report.cpuPerSecond = std::stod(report.line.substr(std::string(kReportPrefix).size()));
    return report;
}

struct Case {
    bool window;
    bool atRest;
};

std::string caseName(const Case& c)
{
    return std::string(c.atRest ? "at rest, " : "stars turning, ")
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
        std::string error;
        Report report = runGame(window, c.atRest, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(kStillSeconds);
        state.counters["cpu_s_per_s"] = report.cpuPerSecond;
        g_reports[caseName(c)] = report;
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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_reports.empty())
        return 0;
    constexpr double kGoal = 0.02;
    constexpr double kRestGoal = 0.005;
    std::printf("\nThe ready garden standing still for %.0f s, processor seconds per wall second (goal <= %.3f with "
                "the stars turning, <= %.3f at rest):\n",
        kStillSeconds, kGoal, kRestGoal);
    for (const auto& [where, report] : g_reports) {
        const double goal = where.rfind("at rest", 0) == 0 ? kRestGoal : kGoal;
        std::printf("  %-42s %.3f  goal %.3f %s  (%s)\n", where.c_str(), report.cpuPerSecond, goal,
            report.cpuPerSecond <= goal ? "met" : "missed", report.line.c_str());
    }
    return 0;
}
