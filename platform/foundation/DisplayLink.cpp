/*
 * Turns a repeating run loop timer into counted, timestamped frames; starting schedules a fresh
 * timer, and stopping invalidates and drops it.
 */
#include "foundation/DisplayLink.h"

namespace tessaly {

DisplayLink::DisplayLink(RunLoop& loop, Callback callback)
    : m_loop(loop)
    , m_callback(std::move(callback))
{
}

void DisplayLink::start()
{
    if (isRunning())
        return;
    m_timer = m_loop.scheduleTimer(duration(), true, [this](Timer&) {
        m_timestamp = m_loop.time();
        ++m_frames;
        if (m_callback)
            m_callback(*this);
    });
}

void DisplayLink::setFrameInterval(int interval)
{
    if (interval < 1 || interval == m_frameInterval)
        return;
    m_frameInterval = interval;
    // start() reads duration() only when scheduling, so a running timer is replaced to change its
    // pace.
    if (isRunning()) {
        stop();
        start();
    }
}

void DisplayLink::stop()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

} // namespace tessaly
