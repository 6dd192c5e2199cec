/*
 * Turns the world's buildings into plain construction records for the scene coordinator and the
 * game model, and passes the bar, quest, drawer and newspaper calls on to their owners.
 * constructions() does the reading, and buildingConstructions() cuts the same records down, so
 * both keep the world's order. finishConstruction() takes a position in that order but reads the
 * world afresh, so an index holds only while the building list is unchanged.
 */
#include "app/links/HOGGardenLink.h"
#include "garden/hud/BuildingDrawerController.h"
#include "garden/hud/GardenSession.h"
#include "quests/QuestManager.h"
#include "quests/QuestUIManager.h"

#include "app/links/GardenBars.h"
#include "app/links/GardenWorld.h"
#include "foundation/StringUtils.h"
#include "foundation/Value.h"
#include "garden/world/BuildingGamePlayController.h"
#include "garden/world/IEditGamePlay.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "server/Logger/TraceLog.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "store/NewsPaperManager.h"

namespace tessaly {

HOGGardenLink::HOGGardenLink(std::function<World*()> world)
    : m_world(std::move(world))
{
}

World* HOGGardenLink::world() const
{
    // A supplied function has the last word: if it returns null, the shared world is not tried.
    return m_world ? m_world() : GardenWorld::shared();
}

std::vector<IHOGGardenLink::Construction> HOGGardenLink::constructions() const
{
    std::vector<IHOGGardenLink::Construction> list;
    World* w = world();
    if (!w)
        return list;
    // Each building gets an entry even when its data is missing. Skipping one would shift the
    // later entries, and finishConstruction() would then act on the wrong building.
    for (const auto& building : w->buildingControllers()) {
        IHOGGardenLink::Construction c;
        // These casts give null for absent data or data of another type. Without a definition, the
        // kind, reputation and crystal flag keep the defaults of Construction.
        auto definition = std::dynamic_pointer_cast<DecorationVO>(building->staticData());
        auto record = std::dynamic_pointer_cast<MuseumDecorationVO>(building->simulationData());
        auto* play = dynamic_cast<IEditGamePlay*>(building->gamePlayController().get());
        if (definition) {
            c.kind = definition->kind;
            // The reputation is optional; an absent one counts as 0.
            c.reputation
                = definition->reputation ? static_cast<std::int32_t>(intValueOf(Value(*definition->reputation))) : 0;
            c.isCrystalBuilding = definition->m_isCrystalBuilding;
        }
        c.mdid = record ? record->mdid : 0;
        // A building without a construction controller counts as built.
        c.activeState = play ? play->activeState() : IEditGamePlay::kFinished;
        c.timeRemain = play ? play->timeRemain() : 0;
        list.push_back(std::move(c));
    }
    return list;
}

std::vector<IWorldBuildings::Construction> HOGGardenLink::buildingConstructions() const
{
    std::vector<IWorldBuildings::Construction> list;
    for (const auto& c : constructions())
        list.push_back({ c.activeState, c.kind, static_cast<float>(c.timeRemain) });
    return list;
}

void HOGGardenLink::finishConstruction(std::size_t index)
{
    World* w = world();
    // Checked against the current list: with three buildings, 0 to 2 pass and 3 is ignored.
    if (!w || index >= w->buildingControllers().size())
        return;
    const auto& building = w->buildingControllers()[index];
    // A building with no controller, or one of another type, is left alone. The shared pointer
    // keeps the controller alive until the call returns, even if the building lets go of it
    // meanwhile.
    if (auto play = std::dynamic_pointer_cast<BuildingGamePlayController>(building->gamePlayController()))
        play->finishedByPurchase();
}

std::shared_ptr<View> HOGGardenLink::topHudView() const
{
    return GardenBars::topHudView();
}

std::shared_ptr<View> HOGGardenLink::bottomHudView() const
{
    return GardenBars::bottomHudView();
}

void HOGGardenLink::updateReputation()
{
    GardenBars::updateReputation();
}

void HOGGardenLink::updateReputationGainWithAddedValue()
{
    GardenBars::updateReputationGainWithAddedValue();
}

void HOGGardenLink::hideBottomHud()
{
    GardenBars::hideBottomHud();
}

void HOGGardenLink::setTapMeBannerVisibility(bool visible)
{
    QuestUIManager::sharedInstance()->setTapMeBannerVisibility(visible);
}

void HOGGardenLink::buildingDrawerReleased()
{
    QuestManager::sharedInstance()->refreashQuestsManager();
}

std::shared_ptr<IBuildingDrawer> HOGGardenLink::makeBuildingDrawer(std::weak_ptr<ViewManager> views)
{
    return BuildingDrawerController::create(std::move(views), GardenSession::buildingDrawerHost());
}

void HOGGardenLink::removeMission(const MissionVO& mission)
{
    // Nothing is featured before the newspaper's manager exists.
    if (auto newsPaper = NewsPaperManager::sharedInstanceIfMade())
        newsPaper->removeMission(mission);
}

} // namespace tessaly
