/*
 * Polls a memory reading on a repeating run-loop timer and turns a rise above the limit into one
 * warning, with m_over remembering that the present excess has been reported.
 */
#include "window/MemoryWarningSource.h"

#include "foundation/DeviceInfo.h"
#include "window/Application.h"

namespace tessaly {

MemoryWarningSource::MemoryWarningSource(
    RunLoop& loop, std::uint64_t limitBytes, double interval, ResidentSize resident)
    : m_limit(limitBytes)
    , m_resident(resident ? std::move(resident) : ResidentSize(&DeviceInfo::residentMemory))
{
    if (m_limit > 0) {
        m_timer = loop.scheduleTimer(interval, true, [this](Timer&) { check(); });
        // A warning most of a second late changes nothing.
        m_timer->setTolerance(Timer::kUnseenTickTolerance);
    }
}

MemoryWarningSource::~MemoryWarningSource()
{
    // The timer's callback holds this, so it must stop first.
    if (m_timer)
        m_timer->invalidate();
}

void MemoryWarningSource::check()
{
    const std::uint64_t resident = m_resident();
    if (resident <= m_limit) {
        m_over = false;
        return;
    }
    if (m_over)
        return;
    // With a limit of 100, readings of 90, 120, 130, 100 and 110 warn at 120 and 110.
    m_over = true;
    ++m_warnings;
    Application::shared().receiveMemoryWarning();
}

} // namespace tessaly
