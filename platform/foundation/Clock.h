#pragma once

#include <cstdint>
#include <memory>

namespace tessaly {

// The source of time for the whole program. Everything that waits, expires or stamps a date asks
// a Clock, so tests swap in a ManualClock and step time instead of sleeping.
// Times are integer microseconds underneath, so stepping by 0.05 s twenty times lands exactly on 1 s.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall time: microseconds since 1970-01-01 UTC. May jump when the user changes the clock.
    virtual std::int64_t wallMicros() const = 0;
    // Monotonic time: microseconds from an arbitrary origin; never goes back. Timers run on this.
    virtual std::int64_t monotonicMicros() const = 0;
    // True for a clock that moves only when told to (tests).
    virtual bool isManual() const { return false; }

    // Wall time in seconds since 1970 with microseconds.
    double now() const { return static_cast<double>(wallMicros()) / 1e6; }
    // Monotonic time in seconds.
    double monotonic() const { return static_cast<double>(monotonicMicros()) / 1e6; }

    static std::int64_t toMicros(double seconds);
};

// The machine's clocks (CLOCK_REALTIME and CLOCK_MONOTONIC).
class SystemClock final : public Clock {
public:
    static std::shared_ptr<SystemClock> shared();

    std::int64_t wallMicros() const override;
    std::int64_t monotonicMicros() const override;
};

// A clock that stands still until advanced. Wall and monotonic time move together; setWallTime
// moves only the wall time, as a user changing the device's date would.
class ManualClock final : public Clock {
public:
    // The default start is a fixed date (2011-03-01 00:00:00 UTC) so test output is stable.
    explicit ManualClock(double wallSeconds = 1298937600.0);

    std::int64_t wallMicros() const override { return m_wall; }
    std::int64_t monotonicMicros() const override { return m_monotonic; }
    bool isManual() const override { return true; }

    // Moves both times forward. Negative steps are ignored: monotonic time never goes back.
    // Timers do not fire from here; RunLoop::advance moves the clock and fires them.
    void advance(double seconds) { advanceMicros(toMicros(seconds)); }
    void advanceMicros(std::int64_t micros);
    // Moves both times forward to a monotonic instant (no-op when it is in the past).
    void advanceToMonotonic(std::int64_t monotonicMicros);
    void setWallTime(double secondsSince1970) { m_wall = toMicros(secondsSince1970); }

private:
    std::int64_t m_wall;
    std::int64_t m_monotonic = 1'000'000'000; // 1000 s, so "zero" never looks like an unset time
};

} // namespace tessaly
