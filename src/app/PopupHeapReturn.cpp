/*
 * Each popup-closed notification replaces the one pending timer, so only the last close of a burst
 * leads to a return.
 */
#include "app/PopupHeapReturn.h"

#include "foundation/HeapSettings.h"
#include "shell/ViewManager.h"

namespace tessaly {

PopupHeapReturn::PopupHeapReturn()
    : m_closed(NotificationCenter::defaultCenter().observe(
        ViewManager::kViewManagerPopupClosed, nullptr, [this](const Notification&) { popupClosed(); }))
{
}

PopupHeapReturn::~PopupHeapReturn()
{
    // The timer's closure holds this, so it must not fire once the object is gone.
    if (m_pending)
        m_pending->invalidate();
}

void PopupHeapReturn::popupClosed()
{
    if (m_pending)
        m_pending->invalidate();
    m_pending = RunLoop::main().performAfterDelay(kQuietSeconds, [this] {
        m_pending.reset();
        ++m_returns;
        HeapSettings::returnFreedHeap();
    });
}

} // namespace tessaly
