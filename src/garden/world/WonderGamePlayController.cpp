#include "garden/world/WonderGamePlayController.h"

#include "foundation/StringUtils.h"
#include "garden/world/IConstructionHost.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

namespace {

int wonderNumber(const std::optional<std::string>& text)
{
    return text ? intValueOf(Value(*text)) : 0;
}

bool wonderTruth(const std::optional<std::string>& text)
{
    return text && (*text == "1" || *text == "true" || *text == "YES");
}

} // namespace

WonderGamePlayController::WonderGamePlayController(std::shared_ptr<IConstructionHost> host)
    : m_host(std::move(host))
{
}

void WonderGamePlayController::setParent(BuildingController* parent)
{
    if (!parent && m_parent)
        removeBuildingUpgradeTooltip();
    m_parent = parent;
}

std::shared_ptr<DecorationVO> WonderGamePlayController::definition() const
{
    return m_parent ? std::dynamic_pointer_cast<DecorationVO>(m_parent->staticData()) : nullptr;
}

std::shared_ptr<MuseumDecorationVO> WonderGamePlayController::record() const
{
    return m_parent ? std::dynamic_pointer_cast<MuseumDecorationVO>(m_parent->simulationData()) : nullptr;
}

void WonderGamePlayController::initialize()
{
    auto d = definition();
    auto r = record();
    BuildingView* view = m_parent ? m_parent->getView() : nullptr;
    if (!d || !r || !view)
        return;
    World* world = m_parent->world();
    auto site = world ? world->getConstructionData(d.get()) : nullptr;
    view->addState(0, site ? site : d);
    const int upgradable = wonderNumber(d->is_upgradable);
    if (upgradable >= 2 && r->cur_stage == upgradable) {
        auto models = ModelManager::getModelManagerInstance();
        auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
        if (auto upgraded = game ? game->getUpgradedStaticDM(r->did) : nullptr) {
            m_parent->setStaticData(upgraded);
            d = upgraded;
        }
    }
    view->addState(1, d);
    m_activeState = r->cur_stage != 0 ? kFinished : kUnderConstruction;
    view->setState(m_activeState == kFinished ? 1 : 0, true);
}

void WonderGamePlayController::setStateOfBuilding(int state)
{
    (void)state;
    auto r = record();
    if (!m_parent || !r)
        return;
    r->cur_stage = 1;
    m_activeState = kFinished;
    auto d = definition();
    if (m_parent->getView())
        m_parent->getView()->setState(1, d && wonderTruth(d->animated));
}

void WonderGamePlayController::adjustBuildingUpgradeTooltip()
{
    auto d = definition();
    auto r = record();
    World* world = m_parent ? m_parent->world() : nullptr;
    if (!d || !r || !world)
        return;
    const int upgradable = wonderNumber(d->is_upgradable);
    if (!(upgradable >= 2 && r->cur_stage != upgradable && m_activeState != kUnderConstruction
            && world->currentMode() == IModeManager::kModeEdit && m_host->isUpgradeBuildingEnabled()))
        return;
    if (m_upgradeTooltipShown)
        m_host->hideUpgradeTooltip(m_parent->getView());
    m_host->showUpgradeTooltip(m_parent->getView());
    m_upgradeTooltipShown = true;
}

void WonderGamePlayController::removeBuildingUpgradeTooltip()
{
    if (m_upgradeTooltipShown && m_parent)
        m_host->hideUpgradeTooltip(m_parent->getView());
    m_upgradeTooltipShown = false;
}

} // namespace tessaly
