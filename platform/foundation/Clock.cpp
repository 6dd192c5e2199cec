/*
 * Supplies time in integer microseconds, either from the system's realtime and monotonic clocks or
 * from a manual clock whose steps all pass through advanceMicros.
 */
#include "foundation/Clock.h"

#include <cmath>
#include <ctime>

namespace tessaly {

namespace {

std::int64_t readClock(clockid_t id)
{
    timespec ts {};
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

} // namespace

std::int64_t Clock::toMicros(double seconds)
{
    // Infinities become half the int64 range, which leaves room to add a current time without
    // overflow. NaN fails both comparisons and gives 0.
    if (!std::isfinite(seconds))
        return seconds > 0 ? INT64_MAX / 2 : (seconds < 0 ? -(INT64_MAX / 2) : 0);
    // Clamp far below int64 overflow; a timer a few hundred thousand years out never fires anyway.
    constexpr double limit = 4.0e12;
    if (seconds > limit)
        seconds = limit;
    if (seconds < -limit)
        seconds = -limit;
    // At the limit the product is 4e18, still below the int64 maximum of about 9.2e18.
    return std::llround(seconds * 1e6);
}

std::shared_ptr<SystemClock> SystemClock::shared()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

std::int64_t SystemClock::wallMicros() const
{
    return readClock(CLOCK_REALTIME);
}

std::int64_t SystemClock::monotonicMicros() const
{
    return readClock(CLOCK_MONOTONIC);
}

ManualClock::ManualClock(double wallSeconds)
    : m_wall(toMicros(wallSeconds))
{
}

void ManualClock::advanceMicros(std::int64_t micros)
{
    if (micros <= 0)
        return;
    m_wall += micros;
    m_monotonic += micros;
}

void ManualClock::advanceToMonotonic(std::int64_t monotonicMicros)
{
    // An instant already past gives a negative step, which advanceMicros ignores.
    advanceMicros(monotonicMicros - m_monotonic);
}

} // namespace tessaly
