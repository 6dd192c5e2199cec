#pragma once

#include <cstdint>
#include <memory>

namespace tessaly {

class BaseBuildingSimulationDataModel;
class BaseBuildingStaticDataModel;
class BuildingView;
class IBuildingGamePlayController;
class IWorldResourceManager;
class World;

// A building of the garden: its definition, its placed record, its game-play controller and its
// picture. The world creates it; the view lives exactly as long as the controller.
class BuildingController {
public:
    static constexpr std::int32_t kTypeWonder = 2;

    // A null world places the view at world cell (0, 0) and leaves the game-play queue alone.
    BuildingController(World* world, std::shared_ptr<BaseBuildingStaticDataModel> staticData,
        std::shared_ptr<BaseBuildingSimulationDataModel> simulationData,
        std::shared_ptr<IBuildingGamePlayController> gamePlayController, IWorldResourceManager* assetManager,
        std::int32_t buildingType);
    // Leaves the game-play queue, drops the game-play controller, deletes the view.
    ~BuildingController();
    BuildingController(const BuildingController&) = delete;
    BuildingController& operator=(const BuildingController&) = delete;

    // The old controller leaves the game-play queue, the new one joins it.
    void setGamePlayController(std::shared_ptr<IBuildingGamePlayController> gamePlayController);

    BuildingView* getView() const { return m_view.get(); }
    const std::shared_ptr<BaseBuildingStaticDataModel>& staticData() const { return m_staticData; }
    // A finished upgrade's definition takes the place of the bought one.
    void setStaticData(std::shared_ptr<BaseBuildingStaticDataModel> staticData)
    {
        m_staticData = std::move(staticData);
    }
    const std::shared_ptr<BaseBuildingSimulationDataModel>& simulationData() const { return m_simulationData; }
    const std::shared_ptr<IBuildingGamePlayController>& gamePlayController() const { return m_gamePlayController; }
    IWorldResourceManager* assetManager() const { return m_assetManager; }
    std::int32_t buildingType() const { return m_buildingType; }
    World* world() const { return m_world; }

    // The record's grid cell and flip state (b_rotation of a placed-building record; a record
    // without one keeps the state here).
    std::int32_t gridX() const;
    std::int32_t gridZ() const;
    void setGridCell(std::int32_t x, std::int32_t z);
    std::int32_t rotation() const;
    void setRotation(std::int32_t rotation);
    // The record's upgrade stage (cur_stage), 0 without one.
    std::int32_t currentStage() const;

private:
    void leaveGameplayQueue();

    std::unique_ptr<BuildingView> m_view;
    std::shared_ptr<BaseBuildingStaticDataModel> m_staticData;
    std::shared_ptr<BaseBuildingSimulationDataModel> m_simulationData;
    std::shared_ptr<IBuildingGamePlayController> m_gamePlayController;
    IWorldResourceManager* m_assetManager;
    std::int32_t m_buildingType;
    World* m_world;
    std::int32_t m_rotation = 0; // for records without b_rotation
};

} // namespace tessaly
