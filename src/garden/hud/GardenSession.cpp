#include "garden/hud/GardenSession.h"

#include "garden/hud/IBuildingDrawerHost.h"
#include "garden/hud/IGardenBarsHost.h"
#include "garden/hud/ILevelUpgradeHost.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOTopHudController.h"

namespace tessaly {

namespace {

GardenSession*& currentGardenSession()
{
    static GardenSession* session = nullptr;
    return session;
}

} // namespace

GardenSession::GardenSession(Parts parts)
    : m_parts(std::move(parts))
    , m_outer(currentGardenSession())
    , m_joined(true)
{
    currentGardenSession() = this;
}

GardenSession::~GardenSession()
{
    {
        std::lock_guard guard(m_bars.lock);
        release(m_bars.top);
        release(m_bars.bottom);
    }
    if (!m_joined)
        return;
    // Sessions end in the order they were made; one that ends early leaves the chain where it is.
    for (GardenSession** link = &currentGardenSession(); *link; link = &(*link)->m_outer) {
        if (*link == this) {
            *link = m_outer;
            break;
        }
    }
}

GardenSession& GardenSession::current()
{
    if (GardenSession* session = currentGardenSession())
        return *session;
    // Never destroyed: its bars would otherwise leave their views after the views' world is gone.
    static GardenSession* bare = new GardenSession;
    return *bare;
}

void GardenSession::release(std::shared_ptr<ISOTopHudController>& top)
{
    auto leaving = std::move(top);
    if (leaving && leaving->isViewLoaded())
        leaving->view()->removeFromSuperview();
}

void GardenSession::release(std::shared_ptr<ISOBottomHudController>& bottom)
{
    auto leaving = std::move(bottom);
    if (!leaving)
        return;
    for (const auto& v : { leaving->view, leaving->leftButtonsView, leaving->rightButtonView })
        if (v)
            v->removeFromSuperview();
}

} // namespace tessaly
