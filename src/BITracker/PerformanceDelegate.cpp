/*
 * Turns frame notifications into a frame rate and reports it to the tracker together with the
 * memory in use. Starting arms a one-shot timer; each sample reports, clears the frame count and
 * arms the timer for the next interval, until the list runs out and sampling stops itself. The
 * timer and the frame observer both capture this, so stopPM drops them, and the destructor calls
 * it too.
 */
#include "BITracker/PerformanceDelegate.h"

#include "BITracker/Tracker.h"
#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

double nowMs()
{
    return RunLoop::main().time() * 1000.0;
}

} // namespace

PerformanceDelegate::PerformanceDelegate(Tracker* tracker)
    : m_tracker(tracker)
{
}

std::unique_ptr<PerformanceDelegate> PerformanceDelegate::initWithTracker(Tracker* tracker)
{
    if (!tracker) {
        ConsoleLog::warning("WARNING tracker reference is NULL");
        return nullptr;
    }
    return std::unique_ptr<PerformanceDelegate>(new PerformanceDelegate(tracker));
}

PerformanceDelegate::~PerformanceDelegate()
{
    stopPM();
}

void PerformanceDelegate::startPMWithTrackInterval(const std::vector<double>& minutes)
{
    // An empty list is refused before any state changes, so a run already under way goes on.
    if (minutes.empty()) {
        ConsoleLog::warning("WARNING trackInterval is bad or empty");
        return;
    }
    m_trackInterval = minutes;
    m_repeatCount = 0;
    m_running = true;
    m_frameCount = 0;
    m_lastTimeMs = nowMs();
    m_totalRepeats = static_cast<std::uint32_t>(minutes.size());
    // The first interval may be part of a minute: 0.5 gives 30 seconds.
    schedule(minutes.front() * 60.0);
    m_frameObserver = m_tracker->notificationCenter().observe(
        std::string(kCountFrameNotification), nullptr, [this](const Notification&) { ++m_frameCount; });
}

void PerformanceDelegate::stopPM()
{
    m_running = false;
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    m_frameObserver.reset();
}

// Cancels the pending timer first, so at most one sample is waiting.
void PerformanceDelegate::schedule(double seconds)
{
    if (m_timer)
        m_timer->invalidate();
    m_timer = RunLoop::main().performAfterDelay(seconds, [this] { sample(); });
}

void PerformanceDelegate::sample()
{
    // 1800 frames over 30 seconds give 60. With no time elapsed the rate is 0, which avoids a
    // division by zero.
    const double now = nowMs();
    const double elapsedSeconds = (now - m_lastTimeMs) / 1000.0;
    // Clamped before the conversion: a burst of frames in a tiny interval must not overflow it.
    const double rate = elapsedSeconds > 0 ? std::min(m_frameCount / elapsedSeconds, 2147483647.0) : 0;
    const auto fps = static_cast<std::int32_t>(rate);
    // Whole mebibytes, rounded down: 150.5 becomes 150.
    const double memory = std::floor(static_cast<double>(DeviceInfo::residentMemory()) / 1048576.0);
    m_tracker->trackPerformanceWithFPS(fps, memory);
    m_lastTimeMs = now;
    m_frameCount = 0;
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    // The next sample waits for the next interval; after the last one there is none to wait for.
    const std::uint32_t next = m_repeatCount + 1;
    if (next < m_totalRepeats && next < m_trackInterval.size()) {
        // Later intervals are cut to whole minutes, so 2.5 would wait 120 seconds.
        schedule(std::trunc(m_trackInterval[next]) * 60.0);
        m_repeatCount = next;
    } else {
        stopPM();
    }
}

} // namespace tessaly
