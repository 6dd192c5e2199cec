/*
 * Blocks request threads in order of arrival by giving each a rising ticket and letting go those
 * below m_releasedUpTo. Holds and timed sleeps share one condition variable, so each wakeup has to
 * test its own condition again.
 */
#include "HoldGate.h"

#include <algorithm>

namespace tessaly::devserver {

HoldGate::HoldGate(std::size_t capacity)
    : m_capacity(capacity)
{
}

HoldGate::Outcome HoldGate::wait()
{
    std::unique_lock lock(m_mutex);
    if (m_shuttingDown)
        return Outcome::ShuttingDown;
    if (m_waiting >= m_capacity)
        return Outcome::Full;
    const std::uint64_t ticket = m_nextTicket++;
    ++m_waiting;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_shuttingDown || ticket < m_releasedUpTo; });
    --m_waiting;
    m_changed.notify_all();
    // A ticket released before the shutdown still reports Released, even if its thread wakes after
    // it.
    return ticket < m_releasedUpTo ? Outcome::Released : Outcome::ShuttingDown;
}

std::size_t HoldGate::release(std::size_t count)
{
    std::lock_guard lock(m_mutex);
    // Waiting tickets are exactly [m_releasedUpTo, m_nextTicket): released ones leave at once.
    const std::uint64_t waiting = m_nextTicket - m_releasedUpTo;
    // With tickets 0 to 2 waiting, release(2) moves the limit to 2 and ticket 2 stays. The cap
    // stops release(5) from passing m_nextTicket, which would let later arrivals straight through.
    const std::uint64_t freed = std::min<std::uint64_t>(count, waiting);
    m_releasedUpTo += freed;
    m_changed.notify_all();
    return static_cast<std::size_t>(freed);
}

std::size_t HoldGate::releaseAll()
{
    return release(SIZE_MAX);
}

std::size_t HoldGate::held() const
{
    std::lock_guard lock(m_mutex);
    // Shutdown sends waiters away without moving m_releasedUpTo, so the difference would still
    // count them.
    return m_shuttingDown ? 0 : static_cast<std::size_t>(m_nextTicket - m_releasedUpTo);
}

bool HoldGate::sleep(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // wait_for() returns the predicate's value, so a full sleep gives true. A release also wakes
    // this thread, but it goes back to waiting for the remaining time.
    return !m_changed.wait_for(lock, duration, [&] { return m_shuttingDown; });
}

void HoldGate::shutdown()
{
    std::lock_guard lock(m_mutex);
    m_shuttingDown = true;
    m_changed.notify_all();
}

bool HoldGate::isShuttingDown() const
{
    std::lock_guard lock(m_mutex);
    return m_shuttingDown;
}

} // namespace tessaly::devserver
