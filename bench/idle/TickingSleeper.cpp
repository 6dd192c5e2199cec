// The floor of a game at rest: one thread that wakes on a 20 Hz tick and does nothing else, the
// least a program that keeps a 20 a second frame clock can cost. It reports the processor time of
// the whole process per second of real time over the seconds given, as the game's idle report does.
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr long kTickNanos = 50'000'000; // 20 Hz

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double processCpu()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double monotonic()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Sleeps to the next tick, counted from the last one so that the ticks do not drift.
void sleepToNextTick(timespec& tick)
{
    tick.tv_nsec += kTickNanos;
    if (tick.tv_nsec >= 1'000'000'000) {
        tick.tv_nsec -= 1'000'000'000;
        ++tick.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr) != 0) { }
}

} // namespace

int main(int argc, char** argv)
{
    const double still = argc == 2 ? std::strtod(argv[1], nullptr) : 0;
    if (still <= 0 || still > 3600) {
        std::fprintf(stderr, "usage: bench_idle_sleeper SECONDS\n");
        return 2;
    }
    timespec tick {};
    clock_gettime(CLOCK_MONOTONIC, &tick);
    // A second first, as the game's report waits for its quiet second.
    for (int i = 0; i < 20; ++i)
        sleepToNextTick(tick);
    const double wall0 = monotonic();
    const double cpu0 = processCpu();
    long ticks = 0;
    while (monotonic() - wall0 < still) {
        sleepToNextTick(tick);
        ++ticks;
    }
    const double wall = monotonic() - wall0;
    std::printf(
        "sleeper: idle %.6f CPU s per wall s over %.1f s (%ld ticks)\n", (processCpu() - cpu0) / wall, wall, ticks);
    return 0;
}
