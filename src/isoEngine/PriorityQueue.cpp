/*
 * Keeps callbacks with a due time and calls each once when an update reaches it. An update first
 * moves the due entries to a second list, then calls from there, so callbacks may add or remove
 * entries meanwhile.
 */
#include "isoEngine/PriorityQueue.h"

#include "server/assets/cppCallback.h"

#include <algorithm>

namespace tessaly {

void PriorityQueue::add(cppCallback* callback, int intervalMs, std::int64_t nowMicros)
{
    if (!callback)
        return;
    m_clockMicros = nowMicros;
    // An interval of 250 ms at clock 1,000,000 falls due at 1,250,000.
    const std::int64_t due = intervalMs > 0 ? nowMicros + std::int64_t(intervalMs) * 1000 : nowMicros;
    m_entries.push_back({ callback, due, nowMicros, m_nextOrder++ });
}

void PriorityQueue::remove(const cppCallback* callback)
{
    std::erase_if(m_entries, [callback](const PriorityQueueObject& e) { return e.callback == callback; });
    // Slots are nulled, not erased, so the index of a running update stays right.
    std::replace(m_due.begin(), m_due.end(), const_cast<cppCallback*>(callback), static_cast<cppCallback*>(nullptr));
}

bool PriorityQueue::contains(const cppCallback* callback) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
        [callback](const PriorityQueueObject& e) { return e.callback == callback; });
}

void PriorityQueue::update(std::int64_t nowMicros)
{
    m_clockMicros = nowMicros;
    // An update from inside a callback would walk the due list being called; it only moves the clock.
    if (m_updating)
        return;
    m_updating = true;
    m_due.clear();
    if (!m_entries.empty()) {
        // Latest first, so the next due entry is popped cheaply from the back.
        std::sort(m_entries.begin(), m_entries.end(), [](const PriorityQueueObject& a, const PriorityQueueObject& b) {
            if (a.dueMicros != b.dueMicros)
                return a.dueMicros > b.dueMicros;
            return a.order > b.order;
        });
        while (!m_entries.empty() && m_entries.back().dueMicros <= m_clockMicros) {
            m_due.push_back(m_entries.back().callback);
            m_entries.pop_back();
        }
    }
    for (std::size_t i = 0; i < m_due.size(); ++i) {
        cppCallback* callback = m_due[i];
        if (!callback)
            continue;
        // Cleared before the call, as the callback may destroy itself.
        m_due[i] = nullptr;
        callback->call();
    }
    m_due.clear();
    m_updating = false;
}

} // namespace tessaly
