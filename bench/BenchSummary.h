#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tessaly::bench {

// The console report, keeping what a program's summary needs: how many runs were reported (none
// for a listing, --benchmark_list_tests) and each benchmark's time per iteration in its own unit.
class BenchSummary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ran += runs.size();
        for (const auto& run : runs)
            ms[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::size_t ran = 0;
    std::map<std::string, double> ms;
};

// Runs the benchmarks the command line names, reporting to `reporter` (the console when none).
// False, having said which, when an argument is neither a benchmark option nor taken by the caller.
inline bool runNamedBenchmarks(int* argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr)
{
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return false;
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

} // namespace tessaly::bench
