#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tessaly::bench {

// CI runs every benchmark program once with TESSALY_BENCH_SMOKE=1 to see that it still runs and
// reports no error: a round or two of each loop and the shortest waits; its figures mean nothing.
inline bool smoke()
{
    const char* value = std::getenv("TESSALY_BENCH_SMOKE");
    return value && *value && std::string_view(value) != "0";
}

// How many rounds a loop takes: all of them, or two in a smoke run (a median needs something to
// take it of, and the second round meets the caches the first one filled).
inline int rounds(int full)
{
    return smoke() ? std::min(full, 2) : full;
}

// Wall seconds and the calling thread's processor seconds of one piece of work.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template <class Work> Timing timeOnce(Work&& work)
{
    using Clock = std::chrono::steady_clock;
    const double cpu0 = threadCpuSeconds();
    const auto wall0 = Clock::now();
    work();
    const auto wall1 = Clock::now();
    const double cpu1 = threadCpuSeconds();
    return { std::chrono::duration<double>(wall1 - wall0).count(), cpu1 - cpu0 };
}

// The medians of the project's work and of its reference, taken in turns in one loop: a burst of
// other load on the shared machine slows both sides alike, so the ratios hold where the absolute
// times drift.
struct Paired {
    Timing project;
    Timing reference;
    double wallRatio() const { return reference.wall > 0 ? project.wall / reference.wall : 0; }
    double cpuRatio() const { return reference.cpu > 0 ? project.cpu / reference.cpu : 0; }
};

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

template <class Project, class Reference> Paired alternate(int count, Project&& project, Reference&& reference)
{
    std::vector<double> projectWall, projectCpu, referenceWall, referenceCpu;
    for (int i = 0, n = rounds(count); i < n; ++i) {
        const Timing p = timeOnce(project);
        const Timing r = timeOnce(reference);
        projectWall.push_back(p.wall);
        projectCpu.push_back(p.cpu);
        referenceWall.push_back(r.wall);
        referenceCpu.push_back(r.cpu);
    }
    return { { medianOf(projectWall), medianOf(projectCpu) }, { medianOf(referenceWall), medianOf(referenceCpu) } };
}

} // namespace tessaly::bench
