/*
 * Gives a building its construction and finished art and manages the tooltip that offers an
 * upgrade. It works through its parent controller, from which it reads the definition and the
 * placement record at each use, so a definition swapped in by addArtStates is seen by the later
 * calls. Art states should be added before showFinishedArt selects state 1.
 */
#include "garden/world/ConstructionGamePlay.h"

#include "foundation/StringUtils.h"
#include "garden/world/IConstructionHost.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

namespace {

// The match is exact and case-sensitive: \"YES\" counts as true, while \"yes\", \"TRUE\" or a
// missing text do not.
bool truth(const std::optional<std::string>& text)
{
    return text && (*text == "1" || *text == "true" || *text == "YES");
}

} // namespace

ConstructionGamePlay::ConstructionGamePlay(
    std::shared_ptr<IConstructionHost> host, int activeState, std::weak_ptr<ServerSession> server)
    : m_host(std::move(host))
    , m_server(std::move(server))
    , m_activeState(activeState)
{
}

ServerSession& ConstructionGamePlay::server() const
{
    return ServerSession::of(m_server);
}

int ConstructionGamePlay::numberOf(const std::optional<std::string>& text)
{
    return text ? intValueOf(Value(*text)) : 0;
}

void ConstructionGamePlay::setParent(BuildingController* parent)
{
    // Detaching cleans up while m_parent is still set, because hiding the tooltip needs the
    // parent's view.
    if (!parent && m_parent)
        leaveWorld();
    m_parent = parent;
}

void ConstructionGamePlay::leaveWorld()
{
    removeBuildingUpgradeTooltip();
}

std::shared_ptr<DecorationVO> ConstructionGamePlay::definition() const
{
    return m_parent ? std::dynamic_pointer_cast<DecorationVO>(m_parent->staticData()) : nullptr;
}

std::shared_ptr<MuseumDecorationVO> ConstructionGamePlay::record() const
{
    return m_parent ? std::dynamic_pointer_cast<MuseumDecorationVO>(m_parent->simulationData()) : nullptr;
}

std::shared_ptr<DecorationVO> ConstructionGamePlay::addArtStates()
{
    auto d = definition();
    auto r = record();
    BuildingView* view = m_parent ? m_parent->getView() : nullptr;
    if (!d || !r || !view)
        return nullptr;
    World* world = m_parent->world();
    // State 0 shows the construction site; without site data, or outside a world, the building's
    // own art stands in.
    auto site = world ? world->getConstructionData(d.get()) : nullptr;
    view->addState(0, site ? site : d);
    const int upgradable = numberOf(d->is_upgradable);
    // The stage equals the upgrade number once the upgrade is done: at is_upgradable 2, stage 2
    // swaps in the upgraded definition and stage 1 keeps the current one. If no upgraded
    // definition is found, the current art is used.
    if (upgradable >= 2 && r->cur_stage == upgradable) {
        auto game = server().model<GameModel>();
        if (auto upgraded = game ? game->getUpgradedStaticDM(r->did) : nullptr) {
            m_parent->setStaticData(upgraded);
            d = upgraded;
        }
    }
    view->addState(1, d);
    return d;
}

void ConstructionGamePlay::showFinishedArt()
{
    auto d = definition();
    m_activeState = kFinished;
    if (m_parent && m_parent->getView())
        m_parent->getView()->setState(1, d && truth(d->animated));
}

void ConstructionGamePlay::adjustBuildingUpgradeTooltip()
{
    auto d = definition();
    auto r = record();
    World* world = m_parent ? m_parent->world() : nullptr;
    if (!d || !r || !world)
        return;
    const int upgradable = numberOf(d->is_upgradable);
    // The tooltip needs an upgrade still to come, a building not under construction, edit mode and
    // the host's permission. When one of these fails, a tooltip already shown is left alone;
    // removeBuildingUpgradeTooltip takes it down.
    if (!(upgradable >= 2 && r->cur_stage != upgradable && m_activeState != kUnderConstruction
            && world->currentMode() == IModeManager::kModeEdit && m_host->isUpgradeBuildingEnabled()))
        return;
    // An earlier tooltip is hidden first, so repeated calls replace it instead of stacking another
    // on the view.
    if (m_upgradeTooltipShown)
        m_host->hideUpgradeTooltip(m_parent->getView());
    m_host->showUpgradeTooltip(m_parent->getView());
    m_upgradeTooltipShown = true;
}

void ConstructionGamePlay::removeBuildingUpgradeTooltip()
{
    if (m_upgradeTooltipShown && m_parent)
        m_host->hideUpgradeTooltip(m_parent->getView());
    m_upgradeTooltipShown = false;
}

} // namespace tessaly
