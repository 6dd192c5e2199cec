#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

namespace tessaly {

// A popup's views, decoded pictures, text layouts and the full-screen composes of its entrance
// and exit are freed when it closes, but the allocator keeps freed heap for the next burst of
// allocations (HeapSettings::keepFreedHeapForReuse): a player who closes the start's popups and
// stays in the garden would leave the game holding all of it. Once no popup has closed for
// kQuietSeconds (the next popup's entrance and the last one's exit are over), the freed heap goes
// back to the system. A popup closing again in the meantime moves the return on, so a chain of
// popups returns once.
class PopupHeapReturn {
public:
    static constexpr double kQuietSeconds = 2.0;

    // Listens on the default notification centre and times on the main run loop.
    PopupHeapReturn();
    ~PopupHeapReturn();
    PopupHeapReturn(const PopupHeapReturn&) = delete;
    PopupHeapReturn& operator=(const PopupHeapReturn&) = delete;

    // How often the freed heap went back after popups closed.
    int returns() const { return m_returns; }

private:
    void popupClosed();

    ObserverToken m_closed;
    TimerRef m_pending;
    int m_returns = 0;
};

} // namespace tessaly
