/*
 * Places the tooltip over a building and reports taps to the callback given at construction. Both
 * ways of showing it end in showPopoverAt, which positions the view, adds it to the layer and then
 * brings the HUDs back to the front.
 */
#include "store/TimeCrystalToolTip.h"

#include "isoEngine/building/BuildingView.h"
#include "server/Logger/TraceLog.h"
#include "shell/ViewManager.h"

namespace tessaly {

TimeCrystalToolTip::TimeCrystalToolTip(std::function<void()> pressed)
    : ViewController(kLayoutName)
    , m_pressed(std::move(pressed))
{
    action("tooltipPressed:", [this](Control&) { tooltipPressed(); });
}

void TimeCrystalToolTip::showPopoverinView(const BuildingView& building, View& superView)
{
    showPopoverAt({ building.getPopoverAnchorX(), building.getPopoverAnchorY() }, superView);
}

void TimeCrystalToolTip::showPopoverAt(Point anchor, View& superView)
{
    TRACE_SCOPE(kTraceInfo, "");
    auto tip = view();
    if (!tip)
        return;
    ViewManager::setCustomFont(*tip);
    Rect frame = tip->frame();
    // The anchor marks the bottom centre: a 40 by 20 tip at anchor (100, 80) gets its origin at
    // (80, 60).
    frame.origin = { anchor.x - frame.size.width / 2, anchor.y - frame.size.height };
    tip->setFrame(frame);
    superView.addSubview(tip);
    ViewManager::sharedInstance()->bringHUDsToFront();
}

void TimeCrystalToolTip::hidePopUp()
{
    TRACE_SCOPE(kTraceInfo, "");
    // Hiding a tooltip whose view is not loaded does nothing.
    if (isViewLoaded())
        view()->removeFromSuperview();
}

void TimeCrystalToolTip::tooltipPressed()
{
    TRACE_SCOPE(kTraceInfo, "");
    if (m_pressed)
        m_pressed();
}

} // namespace tessaly
