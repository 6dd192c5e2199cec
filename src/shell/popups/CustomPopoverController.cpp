/*
 * Shows one content controller's view inside a full-screen catcher view and takes both down again.
 * Presenting hangs the content's view in a new catcher under the parent; a touch reported by the
 * catcher leads to the same dismissal that callers can start themselves.
 */
#include "shell/popups/CustomPopoverController.h"

#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace tessaly {

void CustomPopoverController::presentPopoverWithView(View& parent, std::shared_ptr<ViewController> content)
{
    if (m_content)
        m_content->view()->removeFromSuperview();
    m_content = std::move(content);
    m_parent = &parent;

    Rect frame { 0, 0, ViewManager::screenWidthPoints(), ViewManager::screenHeightPoints() };
    if (ProgramSettings::isPadDevice()) {
        if (Window* window = parent.window())
            frame = window->bounds();
    }
    auto catcher = std::make_shared<TouchableView>(frame);
    catcher->setContentMode(ContentMode::ScaleToFill);
    catcher->setAutoresizingMask(63);
    catcher->setBackgroundColor(Color::clear());
    // The weak pointer is empty unless a shared_ptr owns this controller, and touches would then
    // not reach viewWasTouched.
    catcher->setDelegate(weak_from_this());
    catcher->setTag(kCatcherTag);
    catcher->setAccessibilityIdentifier(kCatcherAccessibilityId);
    m_touchableView = catcher;
    parent.addSubview(catcher);
    catcher->addSubview(m_content->view());
    m_content->viewWillAppear(true);
    m_isPopoverVisible = true;
}

void CustomPopoverController::dismissPopover()
{
    if (!m_isPopoverVisible)
        return;
    // Cleared first, so a dismissal started from viewWillDisappear returns at the check above.
    m_isPopoverVisible = false;
    if (m_content)
        m_content->viewWillDisappear(true);
    if (m_touchableView) {
        m_touchableView->removeFromSuperview();
        m_touchableView.reset();
    }
    // A catcher left behind by a panel presented over another one.
    if (m_parent) {
        // The search may return the parent itself if it carries the tag; it must stay in place.
        if (View* leftover = m_parent->viewWithTag(kCatcherTag); leftover && leftover != m_parent)
            leftover->removeFromSuperview();
    }
}

void CustomPopoverController::viewWasTouched(TouchableView&)
{
    TRACE_LINE(kTraceInfo, "View was touched");
    dismissPopover();
}

} // namespace tessaly
