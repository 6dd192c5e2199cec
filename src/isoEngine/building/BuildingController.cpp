/*
 * Ties a building's definition, placed record, game-play controller and view together, and keeps
 * the game-play controller in the world's queue, where there is one, while it belongs here. Grid
 * cell, flip state and stage are read from the record on each call, so a change made to the record
 * elsewhere shows at once. Construction and destruction run in a fixed order, because the view
 * reaches back into this object.
 */
#include "isoEngine/building/BuildingController.h"

#include "isoEngine/EngineLog.h"
#include "isoEngine/IGameViewController.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/building/IBuildingGamePlayController.h"
#include "server/vo/BaseBuildingSimulationDataModel.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

BuildingController::BuildingController(World* world, std::shared_ptr<BaseBuildingStaticDataModel> staticData,
    std::shared_ptr<BaseBuildingSimulationDataModel> simulationData,
    std::shared_ptr<IBuildingGamePlayController> gamePlayController, IWorldResourceManager* assetManager,
    std::int32_t buildingType)
    : m_staticData(std::move(staticData))
    , m_simulationData(std::move(simulationData))
    , m_assetManager(assetManager)
    , m_buildingType(buildingType)
    , m_world(world)
{
    engineLog(LogLevel::Debug, "BuildingController", "this=%p, staticDM=%p, simulationDM=%p, am=%p, buildingType=%d",
        static_cast<void*>(this), static_cast<void*>(m_staticData.get()), static_cast<void*>(m_simulationData.get()),
        static_cast<void*>(m_assetManager), buildingType);
    if (gamePlayController) {
        // There is no earlier controller yet, so this only joins the queue; the parent is set
        // before initialize runs below.
        setGamePlayController(gamePlayController);
        gamePlayController->setParent(this);
    }
    const Vector2 cell = m_world ? m_world->translateToWorld(gridX(), gridZ()) : Vector2 {};
    // The view's constructor reads staticData through this pointer, so the members must be set by
    // now. initialize comes after, when getView already answers.
    m_view = std::make_unique<BuildingView>(this, int(cell.x), int(cell.y));
    if (m_gamePlayController)
        m_gamePlayController->initialize();
}

BuildingController::~BuildingController()
{
    leaveGameplayQueue();
    // A controller someone still holds must not read this building any more.
    if (m_gamePlayController)
        m_gamePlayController->setParent(nullptr);
    m_gamePlayController.reset();
    // m_view is the first member and would otherwise be destroyed last, yet its destructor asks
    // this object for the asset manager; it has to go while the members still live.
    m_view.reset();
}

void BuildingController::leaveGameplayQueue()
{
    if (!m_gamePlayController || !m_world)
        return;
    if (IGameViewController* controller = m_world->gameViewController())
        controller->removeFromGameplayQueue(m_gamePlayController);
}

void BuildingController::setGamePlayController(std::shared_ptr<IBuildingGamePlayController> gamePlayController)
{
    // Must come before the assignment: removal goes by the pointer held in m_gamePlayController.
    leaveGameplayQueue();
    m_gamePlayController = std::move(gamePlayController);
    if (m_gamePlayController && m_world) {
        if (IGameViewController* controller = m_world->gameViewController())
            controller->addToGamplayQueue(m_gamePlayController);
    }
    engineLog(LogLevel::Debug, "BuildingController", "this=%p, gpc=%p", static_cast<void*>(this),
        static_cast<void*>(m_gamePlayController.get()));
}

std::int32_t BuildingController::gridX() const
{
    return m_simulationData ? m_simulationData->m_x : 0;
}

std::int32_t BuildingController::gridZ() const
{
    return m_simulationData ? m_simulationData->m_z : 0;
}

void BuildingController::setGridCell(std::int32_t x, std::int32_t z)
{
    if (!m_simulationData)
        return;
    m_simulationData->m_x = x;
    m_simulationData->m_z = z;
}

std::int32_t BuildingController::rotation() const
{
    // A missing record also ends at m_rotation, as the cast of a null pointer gives null.
    if (auto* placed = dynamic_cast<const MuseumDecorationVO*>(m_simulationData.get()))
        return placed->b_rotation;
    return m_rotation;
}

void BuildingController::setRotation(std::int32_t rotation)
{
    if (auto* placed = dynamic_cast<MuseumDecorationVO*>(m_simulationData.get()))
        placed->b_rotation = rotation;
    else
        m_rotation = rotation;
}

std::int32_t BuildingController::currentStage() const
{
    if (auto* placed = dynamic_cast<const MuseumDecorationVO*>(m_simulationData.get()))
        return placed->cur_stage;
    return 0;
}

} // namespace tessaly
