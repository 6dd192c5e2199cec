/*
 * Gives panels their shared behaviour: naming, sounds, layout loading, centring and closing.
 * Panels reach the session and the sound hook through a weak link to their manager, so a panel
 * does not keep the manager alive.
 */
#include "shell/BasePanel.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "ui/LayoutLoader.h"

#include <cmath>

namespace tessaly {

BasePanel::BasePanel(std::string layoutName)
    : ViewController(std::move(layoutName))
{
}

BasePanel::~BasePanel() = default;

bool BasePanel::init()
{
    // This overwrites a name set earlier, so a subclass calls the base init before setPanelName().
    m_panelName = kDefaultPanelName;
    return true;
}

bool BasePanel::initWithDict(const Value&)
{
    m_panelName = kDefaultPanelName;
    return true;
}

ServerSession& BasePanel::server() const
{
    return ViewManager::serverOf(m_viewManager);
}

void BasePanel::playSound(const std::string& key) const
{
    // The locked pointer keeps the manager alive for the length of the call.
    if (auto views = viewManager(); views && views->hooks().playSound)
        views->hooks().playSound(key);
}

void BasePanel::close()
{
    TRACE_SCOPE(kTraceInfo, "");
    // The sender identifies which panel closed. The manager lets the panel go in response, so an
    // override should finish its own work before calling the base.
    NotificationCenter::defaultCenter().post(kPopupClosed, this);
}

bool BasePanel::loadLayout(const std::string& layoutName)
{
    auto loaded = LayoutLoader::load(layoutName, *this);
    if (!loaded || loaded.value().empty()) {
        ConsoleLog::error(loaded ? "empty layout " + layoutName : loaded.error());
        return false;
    }
    // A view that is already set stays; the first root is used only when there is none.
    if (!isViewLoaded())
        setView(loaded.value().front());
    return true;
}

std::string BasePanel::panelText(int key, const std::string& table)
{
    const std::string number = std::to_string(key);
    // Key 12 of table "shop" without a stored text gives "shop.a12".
    return UITextManager::getPanelTextByKey(number, table).value_or(table + ".a" + number);
}

void BasePanel::centreViewOnScreen()
{
    auto panelView = view();
    const Rect frame = panelView->frame();
    // Each half is floored separately to stay on whole points: width 1024 with a 301 wide frame
    // gives 512 - 150 = 362.
    const double x = std::floor(ViewManager::screenWidthPoints() / 2.0) - std::floor(frame.size.width / 2.0);
    const double y = std::floor(ViewManager::screenHeightPoints() / 2.0) - std::floor(frame.size.height / 2.0);
    panelView->setFrame({ x, y, frame.size.width, frame.size.height });
}

} // namespace tessaly
