#pragma once

#include <functional>
#include <utility>

namespace tessaly {

// A start-up job's report to the start-up that started it. The start-up hands each job its own as
// the job starts; the job's owner keeps it and calls it once its first load is done (a failure the
// game starts without included). Since the report names its job, the start-up knows a second or
// late one for what it is. An empty one (a load asked for outside the start-up: a test, a reload
// on the return to the foreground) reports nothing.
class StartupDone {
public:
    StartupDone() = default;
    explicit StartupDone(std::function<void()> report)
        : m_report(std::move(report))
    {
    }

    void operator()() const
    {
        if (m_report)
            m_report();
    }
    explicit operator bool() const { return static_cast<bool>(m_report); }

    // Calls the report kept in `slot` and empties the slot, so that the owner reports once.
    static void reportOnce(StartupDone& slot) { std::exchange(slot, StartupDone())(); }

private:
    std::function<void()> m_report;
};

} // namespace tessaly
