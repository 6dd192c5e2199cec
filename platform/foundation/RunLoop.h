#pragma once

#include "foundation/Clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tessaly {

class RunLoop;

// A scheduled callback. The loop keeps a scheduled timer alive until it fires for the last time
// or is invalidated; the handle lets its owner stop it. Main-thread only.
class Timer {
public:
    using Callback = std::function<void(Timer&)>;

    // Stops the timer and drops its callback (and whatever the callback captured). Safe to call
    // from inside the callback, more than once, and after the loop is gone.
    void invalidate();
    // True until a one-shot timer has fired or any timer is invalidated.
    bool isValid() const { return m_valid; }
    bool repeats() const { return m_repeats; }
    double interval() const { return static_cast<double>(m_interval) / 1e6; }
    // When the timer fires next, in the loop's monotonic seconds (Clock::monotonic).
    double fireDate() const { return static_cast<double>(m_fireAt) / 1e6; }
    // How late the timer may fire so that it shares a wake with another one (the loop's sleep
    // ends at the earliest fire date plus tolerance; what is due then fires, in order). A repeating
    // timer of kCoalescedInterval or more has kRepeatTolerance; others none.
    double tolerance() const { return static_cast<double>(m_tolerance) / 1e6; }
    void setTolerance(double seconds);
    static constexpr double kCoalescedInterval = 1.0;
    static constexpr double kRepeatTolerance = 0.2;
    // For a once-a-second timer whose ticks nothing shows as they come (a clock counting seconds, a
    // look at the memory): it may fire this late to share a wake the loop makes anyway (a resting
    // garden's frame, once a second), so a resting game wakes once a second, not once per timer.
    // A firing is never skipped.
    static constexpr double kUnseenTickTolerance = 0.9;

private:
    friend class RunLoop;
    Timer() = default;

    RunLoop* m_loop = nullptr; // set while the timer waits in one of the loop's queues
    std::int64_t m_fireAt = 0;
    std::int64_t m_interval = 0;
    std::int64_t m_tolerance = 0;
    std::uint64_t m_sequence = 0;
    bool m_repeats = false;
    bool m_valid = true;
    bool m_realTime = false;
    std::shared_ptr<const Callback> m_callback;
};

using TimerRef = std::shared_ptr<Timer>;

// The main thread's event loop: timers and delayed calls on an injectable Clock, a queue that any
// thread may post work to, and file-descriptor sources (the URL loader's sockets).
//
// With a SystemClock the loop sleeps in poll() until the next timer, socket event or posted work.
// With a ManualClock, time stands still: advance(seconds) moves the clock and fires the timers that
// fall due, in fire-date order, while runOnce/runUntil only poll sockets and drain the queue (plus
// timers already due and real-time timers), so tests can wait for real network traffic without
// letting the game's time move.
//
// Everything except performOnMain() and stop() must be called on the loop's own thread.
class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    // Socket readiness, as asked for in watchSocket and reported to the callback.
    enum SocketEvent : unsigned { SocketRead = 1, SocketWrite = 2, SocketError = 4 };
    using SocketCallback = std::function<void(int fd, unsigned events)>;

    // A null clock means the SystemClock.
    explicit RunLoop(std::shared_ptr<Clock> clock = nullptr);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The loop the game's code reaches from everywhere. Created with the system clock on first use;
    // tests install a manual-clock loop (tests/support ManualClockFixture) and restore the previous.
    static RunLoop& main();
    static std::shared_ptr<RunLoop> mainShared();
    // Installs `loop` as the main loop (null restores a fresh system-clock loop on next use) and
    // returns the one it replaces.
    static std::shared_ptr<RunLoop> setMain(std::shared_ptr<RunLoop> loop);

    Clock& clock() const { return *m_clock; }
    const std::shared_ptr<Clock>& clockShared() const { return m_clock; }
    // Wall time (seconds since 1970) and monotonic time of the loop's clock.
    double now() const { return m_clock->now(); }
    double time() const { return m_clock->monotonic(); }

    // A timer that first fires `interval` seconds from now (on the loop's clock) and, when
    // repeating, every `interval` after that on a fixed schedule: a late firing does not shift later
    // ones, and firings missed entirely are skipped. Repeating intervals are at least 0.1 ms.
    TimerRef scheduleTimer(double interval, bool repeats, Timer::Callback callback);
    // A repeating timer on the same fixed schedule whose first firing is at `firstFireDate` (the
    // loop's monotonic seconds; a past date fires at once). Timers due at the same instant fire in
    // the order they were scheduled, so two timers of one interval share their wakes.
    TimerRef scheduleTimerAt(double firstFireDate, double interval, Timer::Callback callback);
    // A one-shot call after `delay` seconds. Cancel it through the returned handle (invalidate()).
    TimerRef performAfterDelay(double delay, std::function<void()> call);
    // A one-shot call after `delay` seconds of real time, even when the loop's clock is manual.
    // For I/O housekeeping (libcurl's own timer), never for the game's logic.
    TimerRef performAfterRealDelay(double delay, std::function<void()> call);

    // Queues work for the loop's thread and wakes the loop. Any thread; calls run in posting order.
    void performOnMain(std::function<void()> call);

    // Watches a descriptor for SocketRead and/or SocketWrite (replacing an earlier watch of the
    // same fd). The callback gets the ready events, SocketError for errors and hang-ups. Events 0
    // or unwatchSocket() remove the watch; a removed watch is never called again, even for an
    // event already collected in the same pass.
    void watchSocket(int fd, unsigned events, SocketCallback callback);
    void unwatchSocket(int fd);

    // One pass: wait up to maxWaitSeconds (0: do not wait; negative: until something happens) for
    // a socket event, the next timer or posted work, then run socket callbacks, posted work and due
    // timers. Returns how many callbacks ran.
    std::size_t runOnce(double maxWaitSeconds = 0);
    // Same as runOnce(0): handles whatever is ready without waiting.
    std::size_t pump() { return runOnce(0); }
    // Runs passes until the predicate holds or `timeoutSeconds` of real time have passed (real
    // time even with a manual clock, so tests waiting for the network stay bounded). The predicate
    // is checked at least every 10 ms. Returns the predicate's last answer.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);
    // Runs until stop().
    void run();
    // Any thread.
    void stop();

    // Manual clock only: moves the clock forward by `seconds`, firing every timer that falls due on
    // the way in fire-date order (ties in scheduling order), including timers scheduled by those
    // callbacks. Each callback sees the clock at its own fire date. With a system clock it only
    // fires timers already due.
    void advance(double seconds);

    // Timers waiting on the loop's clock (not counting real-time ones).
    std::size_t scheduledTimerCount() const { return m_timers.size(); }

private:
    friend class Timer;
    using TimerKey = std::pair<std::int64_t, std::uint64_t>; // fire date, scheduling order
    using TimerQueue = std::map<TimerKey, TimerRef>;

    struct SocketWatch {
        unsigned events = 0;
        std::uint64_t generation = 0;
        std::shared_ptr<const SocketCallback> callback;
    };

    TimerRef makeTimer(std::int64_t delayMicros, std::int64_t intervalMicros, bool repeats, bool realTime,
        std::shared_ptr<const Timer::Callback> callback);
    void enqueue(const TimerRef& timer);
    void remove(Timer& timer);
    TimerQueue& queueFor(const Timer& timer) { return timer.m_realTime ? m_realTimers : m_timers; }
    std::size_t fireDueTimers(TimerQueue& queue, std::int64_t now, std::uint64_t sequenceLimit);
    void fire(const TimerRef& timer, std::int64_t now);
    std::size_t drainPosted();
    std::size_t pollSockets(int timeoutMillis);
    int waitMillis(double maxWaitSeconds) const;
    static std::int64_t realMicros();

    std::shared_ptr<Clock> m_clock;
    TimerQueue m_timers;
    TimerQueue m_realTimers; // keyed by real monotonic time
    std::uint64_t m_nextSequence = 1;

    std::map<int, SocketWatch> m_sockets;
    std::uint64_t m_nextGeneration = 1;

    mutable std::mutex m_postedMutex;
    std::deque<std::function<void()>> m_posted;
    int m_wakeFd = -1;
    std::atomic<bool> m_stopRequested { false };
};

} // namespace tessaly
