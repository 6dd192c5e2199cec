#include "garden/hud/GardenSession.h"

#include "garden/hud/IBuildingDrawerHost.h"
#include "garden/hud/IGardenBarsHost.h"
#include "garden/hud/ILevelUpgradeHost.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOTopHudController.h"

namespace tessaly {

GardenSession::GardenSession(Parts parts)
    : m_parts(std::move(parts))
{
    m_chain.join(this);
}

GardenSession::~GardenSession()
{
    {
        std::lock_guard guard(m_bars.lock);
        release(m_bars.top);
        release(m_bars.bottom);
    }
    m_chain.leave();
}

GardenSession& GardenSession::current()
{
    if (GardenSession* session = SessionChain<GardenSession>::current())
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
