#pragma once

#include "foundation/RunLoop.h"

#include <functional>

namespace tessaly {

// SIGTERM and SIGINT as events of the run loop: the handler only writes the signal's number to a
// pipe the loop watches, and `onSignal` runs on the loop's own thread, where the program can end
// its run the way closing the window does. One instance at a time; the handlers in place before
// are put back when it goes.
class StopSignals {
public:
    StopSignals(RunLoop& loop, std::function<void(int signal)> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool isInstalled() const { return m_readFd >= 0; }
    // The last signal that arrived, 0 for none.
    int received() const { return m_received; }

private:
    void drain();

    RunLoop& m_loop;
    std::function<void(int)> m_onSignal;
    int m_readFd = -1;
    int m_received = 0;
};

} // namespace tessaly
