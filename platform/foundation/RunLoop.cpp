#include "foundation/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace tessaly {

namespace {

// Repeating timers shorter than this would spin the loop (and advance() forever).
constexpr std::int64_t minimumRepeatMicros = 100;

std::mutex& mainMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<RunLoop>& mainSlot()
{
    static std::shared_ptr<RunLoop> loop;
    return loop;
}

} // namespace

void Timer::invalidate()
{
    m_valid = false;
    if (m_loop)
        m_loop->remove(*this);
    m_callback.reset();
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : m_clock(clock ? std::move(clock) : SystemClock::shared())
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

RunLoop::~RunLoop()
{
    // Handles may outlive the loop: detach them so a late invalidate() touches nothing freed.
    for (auto* queue : { &m_timers, &m_realTimers }) {
        for (auto& [key, timer] : *queue) {
            timer->m_loop = nullptr;
            timer->m_valid = false;
            timer->m_callback.reset();
        }
        queue->clear();
    }
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

RunLoop& RunLoop::main()
{
    return *mainShared();
}

std::shared_ptr<RunLoop> RunLoop::mainShared()
{
    std::lock_guard lock(mainMutex());
    auto& slot = mainSlot();
    if (!slot)
        slot = std::make_shared<RunLoop>();
    return slot;
}

std::shared_ptr<RunLoop> RunLoop::setMain(std::shared_ptr<RunLoop> loop)
{
    std::lock_guard lock(mainMutex());
    auto previous = std::move(mainSlot());
    mainSlot() = std::move(loop);
    return previous;
}

std::int64_t RunLoop::realMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

TimerRef RunLoop::makeTimer(std::int64_t delayMicros, std::int64_t intervalMicros, bool repeats, bool realTime,
    std::shared_ptr<const Timer::Callback> callback)
{
    TimerRef timer(new Timer());
    timer->m_realTime = realTime;
    timer->m_repeats = repeats;
    timer->m_interval
        = repeats ? std::max(intervalMicros, minimumRepeatMicros) : std::max<std::int64_t>(intervalMicros, 0);
    const std::int64_t now = realTime ? realMicros() : m_clock->monotonicMicros();
    timer->m_fireAt = now + std::max<std::int64_t>(delayMicros, 0);
    // The game's once-a-second clocks need not wake the loop on their own: at rest they fire with
    // the next frame.
    if (repeats && timer->m_interval >= Clock::toMicros(Timer::kCoalescedInterval))
        timer->m_tolerance = Clock::toMicros(Timer::kRepeatTolerance);
    timer->m_callback = std::move(callback);
    enqueue(timer);
    return timer;
}

TimerRef RunLoop::scheduleTimer(double interval, bool repeats, Timer::Callback callback)
{
    std::int64_t micros = Clock::toMicros(interval);
    if (repeats)
        micros = std::max(micros, minimumRepeatMicros);
    return makeTimer(micros, micros, repeats, false, std::make_shared<const Timer::Callback>(std::move(callback)));
}

TimerRef RunLoop::scheduleTimerAt(double firstFireDate, double interval, Timer::Callback callback)
{
    const std::int64_t delay = Clock::toMicros(firstFireDate) - m_clock->monotonicMicros();
    return makeTimer(
        delay, Clock::toMicros(interval), true, false, std::make_shared<const Timer::Callback>(std::move(callback)));
}

TimerRef RunLoop::performAfterDelay(double delay, std::function<void()> call)
{
    auto wrapped = std::make_shared<const Timer::Callback>([call = std::move(call)](Timer&) { call(); });
    return makeTimer(Clock::toMicros(delay), 0, false, false, std::move(wrapped));
}

TimerRef RunLoop::performAfterRealDelay(double delay, std::function<void()> call)
{
    auto wrapped = std::make_shared<const Timer::Callback>([call = std::move(call)](Timer&) { call(); });
    return makeTimer(Clock::toMicros(delay), 0, false, true, std::move(wrapped));
}

void Timer::setTolerance(double seconds)
{
    m_tolerance = std::max<std::int64_t>(Clock::toMicros(seconds), 0);
}

void RunLoop::enqueue(const TimerRef& timer)
{
    timer->m_sequence = m_nextSequence++;
    timer->m_loop = this;
    queueFor(*timer).emplace(TimerKey { timer->m_fireAt, timer->m_sequence }, timer);
}

void RunLoop::remove(Timer& timer)
{
    // Erasing may drop the queue's reference; the caller's handle keeps the timer alive.
    queueFor(timer).erase(TimerKey { timer.m_fireAt, timer.m_sequence });
    timer.m_loop = nullptr;
}

void RunLoop::fire(const TimerRef& timer, std::int64_t now)
{
    auto callback = timer->m_callback; // survives an invalidate() from inside the call
    if (timer->m_repeats) {
        // Keep the schedule: next = last fire date + interval, skipping firings already missed.
        std::int64_t next = timer->m_fireAt + timer->m_interval;
        if (next <= now)
            next += ((now - next) / timer->m_interval + 1) * timer->m_interval;
        timer->m_fireAt = next;
        enqueue(timer);
    } else {
        timer->m_loop = nullptr;
    }
    if (callback && *callback)
        (*callback)(*timer);
    if (!timer->m_repeats) { // done: release what the callback captured
        timer->m_valid = false;
        timer->m_callback.reset();
    }
}

std::size_t RunLoop::fireDueTimers(TimerQueue& queue, std::int64_t now, std::uint64_t sequenceLimit)
{
    // Only timers scheduled before this pass began, so a callback that keeps scheduling zero
    // delays cannot starve sockets and posted work.
    std::size_t fired = 0;
    for (;;) {
        auto it = std::find_if(queue.begin(), queue.end(),
            [&](const auto& entry) { return entry.first.first > now || entry.first.second < sequenceLimit; });
        if (it == queue.end() || it->first.first > now)
            break;
        TimerRef timer = it->second;
        queue.erase(it);
        fire(timer, now);
        ++fired;
    }
    return fired;
}

void RunLoop::advance(double seconds)
{
    auto* manual = dynamic_cast<ManualClock*>(m_clock.get());
    if (!manual) {
        runOnce(0);
        return;
    }
    const std::int64_t target = manual->monotonicMicros() + std::max<std::int64_t>(Clock::toMicros(seconds), 0);
    for (;;) {
        auto it = m_timers.begin();
        if (it == m_timers.end() || it->first.first > target)
            break;
        TimerRef timer = it->second;
        m_timers.erase(it);
        manual->advanceToMonotonic(timer->m_fireAt);
        fire(timer, manual->monotonicMicros());
    }
    manual->advanceToMonotonic(target);
}

void RunLoop::performOnMain(std::function<void()> call)
{
    {
        std::lock_guard lock(m_postedMutex);
        m_posted.push_back(std::move(call));
    }
    const std::uint64_t one = 1;
    if (m_wakeFd >= 0) [[maybe_unused]]
        auto written = write(m_wakeFd, &one, sizeof one);
}

std::size_t RunLoop::drainPosted()
{
    // Take what is queued now; work posted by these calls waits for the next pass.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_postedMutex);
        batch.swap(m_posted);
    }
    for (auto& call : batch)
        if (call)
            call();
    return batch.size();
}

void RunLoop::watchSocket(int fd, unsigned events, SocketCallback callback)
{
    events &= SocketRead | SocketWrite;
    if (fd < 0 || events == 0 || !callback) {
        unwatchSocket(fd);
        return;
    }
    auto& watch = m_sockets[fd];
    watch.events = events;
    watch.generation = m_nextGeneration++;
    watch.callback = std::make_shared<const SocketCallback>(std::move(callback));
}

void RunLoop::unwatchSocket(int fd)
{
    m_sockets.erase(fd);
}

int RunLoop::waitMillis(double maxWaitSeconds) const
{
    {
        std::lock_guard lock(m_postedMutex);
        if (!m_posted.empty())
            return 0;
    }
    std::int64_t wait = maxWaitSeconds < 0 ? -1 : Clock::toMicros(maxWaitSeconds);
    auto shorten = [&wait](std::int64_t micros) {
        micros = std::max<std::int64_t>(micros, 0);
        if (wait < 0 || micros < wait)
            wait = micros;
    };
    if (!m_timers.empty()) {
        const std::int64_t now = m_clock->monotonicMicros();
        const std::int64_t until = m_timers.begin()->first.first - now;
        // A manual clock only moves through advance(): waiting for its next timer would be forever,
        // but a timer already due runs at once.
        if (m_clock->isManual()) {
            if (until <= 0)
                shorten(until);
        } else {
            // The sleep ends when the first timer can wait no longer; a later one's fire date
            // cannot come before that.
            std::int64_t wake = std::numeric_limits<std::int64_t>::max();
            for (const auto& [key, timer] : m_timers) {
                if (key.first >= wake)
                    break;
                wake = std::min(wake, key.first + timer->m_tolerance);
            }
            shorten(wake - now);
        }
    }
    if (!m_realTimers.empty())
        shorten(m_realTimers.begin()->first.first - realMicros());
    if (wait < 0)
        return -1;
    // Round up so we do not wake a hair early and spin.
    return static_cast<int>(std::min<std::int64_t>((wait + 999) / 1000, 24 * 3600 * 1000));
}

std::size_t RunLoop::pollSockets(int timeoutMillis)
{
    struct Polled {
        int fd;
        std::uint64_t generation;
    };
    std::vector<pollfd> fds;
    std::vector<Polled> polled;
    fds.reserve(m_sockets.size() + 1);
    if (m_wakeFd >= 0)
        fds.push_back(pollfd { m_wakeFd, POLLIN, 0 });
    for (const auto& [fd, watch] : m_sockets) {
        short events = 0;
        if (watch.events & SocketRead)
            events |= POLLIN;
        if (watch.events & SocketWrite)
            events |= POLLOUT;
        fds.push_back(pollfd { fd, events, 0 });
        polled.push_back(Polled { fd, watch.generation });
    }
    int ready = poll(fds.data(), fds.size(), timeoutMillis);
    if (ready <= 0)
        return 0;
    std::size_t offset = 0;
    if (m_wakeFd >= 0) {
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto n = read(m_wakeFd, &count, sizeof count);
        }
        offset = 1;
    }
    std::size_t handled = 0;
    for (std::size_t i = 0; i < polled.size(); ++i) {
        const short revents = fds[i + offset].revents;
        if (!revents)
            continue;
        // An earlier callback of this pass may have removed or replaced the watch.
        auto it = m_sockets.find(polled[i].fd);
        if (it == m_sockets.end() || it->second.generation != polled[i].generation)
            continue;
        if (revents & POLLNVAL) { // closed behind our back: it would report forever
            m_sockets.erase(it);
            continue;
        }
        unsigned events = 0;
        if (revents & POLLIN)
            events |= SocketRead;
        if (revents & POLLOUT)
            events |= SocketWrite;
        if (revents & (POLLERR | POLLHUP))
            events |= SocketError;
        auto callback = it->second.callback; // the call may replace the watch
        ++handled;
        (*callback)(polled[i].fd, events);
    }
    return handled;
}

std::size_t RunLoop::runOnce(double maxWaitSeconds)
{
    const std::uint64_t sequenceLimit = m_nextSequence;
    std::size_t handled = pollSockets(waitMillis(maxWaitSeconds));
    handled += drainPosted();
    handled += fireDueTimers(m_realTimers, realMicros(), sequenceLimit);
    handled += fireDueTimers(m_timers, m_clock->monotonicMicros(), sequenceLimit);
    return handled;
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds)
{
    const std::int64_t deadline = realMicros() + Clock::toMicros(std::max(timeoutSeconds, 0.0));
    for (;;) {
        if (predicate())
            return true;
        const std::int64_t remaining = deadline - realMicros();
        if (remaining <= 0)
            return predicate();
        // Short slices: the predicate may watch another thread that has no way to wake us.
        runOnce(std::min(static_cast<double>(remaining) / 1e6, 0.01));
    }
}

void RunLoop::run()
{
    while (!m_stopRequested.exchange(false))
        runOnce(-1);
}

void RunLoop::stop()
{
    m_stopRequested = true;
    const std::uint64_t one = 1;
    if (m_wakeFd >= 0) [[maybe_unused]]
        auto written = write(m_wakeFd, &one, sizeof one);
}

} // namespace tessaly
