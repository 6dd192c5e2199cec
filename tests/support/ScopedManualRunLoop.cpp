/*
 * Makes the clock before the loop that runs on it, and keeps the replaced main loop for the
 * destructor.
 */
#include "support/ScopedManualRunLoop.h"

namespace tessaly::test {

ScopedManualRunLoop::ScopedManualRunLoop(double wallSeconds)
    : m_clock(std::make_shared<ManualClock>(wallSeconds))
    , m_loop(std::make_shared<RunLoop>(m_clock))
{
    m_previous = RunLoop::setMain(m_loop);
}

ScopedManualRunLoop::~ScopedManualRunLoop()
{
    RunLoop::setMain(std::move(m_previous));
}

} // namespace tessaly::test
