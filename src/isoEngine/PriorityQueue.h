#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly {

class cppCallback;

// One timed entry of the world's animation queue. Times are microseconds on the world's clock.
struct PriorityQueueObject {
    cppCallback* callback = nullptr; // not owned; its owner removes it before it dies
    std::int64_t dueMicros = 0;
    std::int64_t scheduledMicros = 0;
    std::uint64_t order = 0; // scheduling order, so equal due times fire first come, first served
};

// Callbacks that fall due once each: every update takes the due entries off, earliest first, and
// calls them. An entry removed while the due ones are being called is not called afterwards, and
// the others are neither skipped nor called twice.
class PriorityQueue {
public:
    explicit PriorityQueue(std::int64_t nowMicros = 0)
        : m_clockMicros(nowMicros)
    {
    }

    // Due `intervalMs` from now; at once (on the next update) for 0 or less.
    void add(cppCallback* callback, int intervalMs, std::int64_t nowMicros);
    // Every entry of the callback, waiting or about to be called in the running update.
    void remove(const cppCallback* callback);
    void update(std::int64_t nowMicros);

    std::size_t size() const { return m_entries.size(); }
    bool contains(const cppCallback* callback) const;
    std::int64_t clockMicros() const { return m_clockMicros; }
    const std::vector<PriorityQueueObject>& entries() const { return m_entries; }

private:
    std::vector<PriorityQueueObject> m_entries; // sorted latest first at each update
    std::vector<cppCallback*> m_due; // the callbacks of the running update; null once removed
    std::int64_t m_clockMicros;
    std::uint64_t m_nextOrder = 0;
    bool m_updating = false;
};

} // namespace tessaly
