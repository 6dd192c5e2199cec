#include "garden/hud/GardenSession.h"

#include "foundation/StandaloneSessions.h"

#include "garden/hud/IBuildingDrawerHost.h"
#include "garden/hud/IGardenBarsHost.h"
#include "garden/hud/ILevelUpgradeHost.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOTopHudController.h"
#include "garden/hud/MaterialManager.h"
#include "garden/world/IsoManager.h"
#include "garden/world/ModeManager.h"
#include "garden/world/RoadManager.h"

namespace tessaly {

namespace {

// A standalone session for a program that runs no game (a tool, a test of one class).
[[maybe_unused]] const bool offered
    = StandaloneSessions::offer(StandaloneSessions::kGarden, openStandalone<GardenSession>);

} // namespace

GardenSession::GardenSession(Parts parts)
    : m_parts(std::move(parts))
{
    m_builder.iso = std::make_shared<IsoManager>(m_parts.server);
    m_builder.iso->setHooks(std::move(m_parts.builderHooks));
    m_parts.builderHooks = {};
    m_builder.roads = std::make_shared<RoadManager>();
    join();
}

GardenSession::GardenSession(Builder builder)
    : m_builder(std::move(builder))
{
    join(Joins::WithItsPartsOnly);
}

GardenSession::~GardenSession()
{
    {
        std::lock_guard guard(m_bars.lock);
        release(m_bars.top);
        release(m_bars.bottom);
    }
    m_materials.reset();
    // The builder takes its fence down from the world, which stays for a later game.
    m_builder = {};
    leave();
}

template <class T> GardenSession* GardenSession::holderOf(std::shared_ptr<T> Builder::*part)
{
    return holding([part](const GardenSession& s) { return s.m_builder.*part != nullptr || s.m_standalone; });
}

std::shared_ptr<IsoManager> GardenSession::builder()
{
    GardenSession* holder = holderOf(&Builder::iso);
    return holder ? madeOnFirstAsk(holder->m_builder.iso, [] { return std::make_shared<IsoManager>(); }) : nullptr;
}

std::shared_ptr<RoadManager> GardenSession::roads()
{
    GardenSession* holder = holderOf(&Builder::roads);
    return holder ? madeOnFirstAsk(holder->m_builder.roads, [] { return std::make_shared<RoadManager>(); }) : nullptr;
}

std::shared_ptr<ModeManager> GardenSession::modes()
{
    GardenSession* holder = holderOf(&Builder::modes);
    return holder ? holder->m_builder.modes : nullptr;
}

void GardenSession::joinModes(std::shared_ptr<ModeManager> modes)
{
    if (GardenSession* session = open())
        session->m_builder.modes = std::move(modes);
}

void GardenSession::leaveModes(const std::shared_ptr<ModeManager>& modes)
{
    GardenSession* session = open();
    if (session && session->m_builder.modes == modes)
        session->m_builder.modes.reset();
}

std::shared_ptr<ISOTopHudController> GardenSession::topBar()
{
    GardenSession* open = GardenSession::open();
    if (!open)
        return nullptr;
    GardenSession& session = *open;
    std::lock_guard guard(session.m_bars.lock);
    if (!session.m_bars.top)
        session.m_bars.top = std::make_shared<ISOTopHudController>(
            session.m_parts.views, session.m_parts.server, session.m_parts.barsHost);
    return session.m_bars.top;
}

std::shared_ptr<ISOBottomHudController> GardenSession::bottomBar()
{
    GardenSession* open = GardenSession::open();
    if (!open)
        return nullptr;
    GardenSession& session = *open;
    std::lock_guard guard(session.m_bars.lock);
    if (!session.m_bars.bottom) {
        session.m_bars.bottom
            = std::make_shared<ISOBottomHudController>(session.m_parts.views, session.m_parts.barsHost);
        session.m_bars.bottom->build();
    }
    return session.m_bars.bottom;
}

std::shared_ptr<MaterialManager> GardenSession::materialManager()
{
    GardenSession* open = GardenSession::open();
    if (!open)
        return nullptr;
    GardenSession& session = *open;
    if (!session.m_materials)
        session.m_materials = std::make_shared<MaterialManager>(session.m_parts.views, session.m_parts.server);
    return session.m_materials;
}

std::shared_ptr<IGardenBarsHost> GardenSession::barsHost()
{
    return answer([](GardenSession& session) { return session.m_parts.barsHost; });
}

std::shared_ptr<IBuildingDrawerHost> GardenSession::buildingDrawerHost()
{
    return answer([](GardenSession& session) { return session.m_parts.buildingDrawerHost; });
}

std::shared_ptr<ILevelUpgradeHost> GardenSession::levelUpgradeHost()
{
    return answer([](GardenSession& session) { return session.m_parts.levelUpgradeHost; });
}

void GardenSession::release(std::shared_ptr<ISOTopHudController>& top)
{
    letGo(top, [](ISOTopHudController& leaving) {
        if (leaving.isViewLoaded())
            leaving.view()->removeFromSuperview();
    });
}

void GardenSession::release(std::shared_ptr<ISOBottomHudController>& bottom)
{
    letGo(bottom, [](ISOBottomHudController& leaving) {
        for (const auto& v : { leaving.view, leaving.leftButtonsView, leaving.rightButtonView })
            if (v)
                v->removeFromSuperview();
    });
}

} // namespace tessaly
