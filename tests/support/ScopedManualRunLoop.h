#pragma once

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"

#include <memory>

namespace tessaly::test {

// Installs a run loop on a ManualClock as RunLoop::main() for its lifetime and puts the previous
// main loop back afterwards. Time moves only through advance().
class ScopedManualRunLoop {
public:
    explicit ScopedManualRunLoop(double wallSeconds = 1298937600.0);
    ~ScopedManualRunLoop();
    ScopedManualRunLoop(const ScopedManualRunLoop&) = delete;
    ScopedManualRunLoop& operator=(const ScopedManualRunLoop&) = delete;

    RunLoop& loop() { return *m_loop; }
    const std::shared_ptr<RunLoop>& loopShared() const { return m_loop; }
    ManualClock& clock() { return *m_clock; }
    // Moves the manual clock and fires the timers that fall due.
    void advance(double seconds) { m_loop->advance(seconds); }

private:
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<RunLoop> m_loop;
    std::shared_ptr<RunLoop> m_previous;
};

} // namespace tessaly::test
