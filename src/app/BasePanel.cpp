/*
 * Gives popups a shared base. Both init paths set the default panel name and succeed; closing
 * posts kPopupClosed with the panel itself as sender and does not touch the view, so taking it
 * down is left to whoever observes that notification.
 */
#include "app/BasePanel.h"

#include "app/ViewManager.h"
#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"

#include <cmath>

namespace tessaly {

BasePanel::BasePanel(std::string layoutName)
    : ViewController(std::move(layoutName))
{
}

BasePanel::~BasePanel() = default;

bool BasePanel::init()
{
    m_panelName = kDefaultPanelName;
    return true;
}

bool BasePanel::initWithDict(const Value&)
{
    m_panelName = kDefaultPanelName;
    return true;
}

void BasePanel::close()
{
    TRACE_SCOPE(kTraceInfo, "");
    NotificationCenter::defaultCenter().post(kPopupClosed, this);
}

void BasePanel::centreViewOnScreen()
{
    auto panelView = view();
    const Rect frame = panelView->frame();
    // Each half is floored on its own, which keeps the origin on whole points: a 1025-wide screen
    // and a 301-wide frame give 512 - 150 = 362.
    const double x = std::floor(ViewManager::screenWidthPoints() / 2.0) - std::floor(frame.size.width / 2.0);
    const double y = std::floor(ViewManager::screenHeightPoints() / 2.0) - std::floor(frame.size.height / 2.0);
    panelView->setFrame({ x, y, frame.size.width, frame.size.height });
}

} // namespace tessaly
