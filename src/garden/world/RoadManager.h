#pragma once

#include "isoEngine/building/IGamePlayUpdater.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class BuildingController;
class World;

// The road tiler: on the game-play queue, every third tick it shows on each path the art frame
// that joins it to the straight neighbours that are paths too.
class RoadManager : public IGamePlayUpdater, public std::enable_shared_from_this<RoadManager> {
public:
    static constexpr std::int32_t kPathType = 2;
    static constexpr const char* kLoneKey = "uc";

    RoadManager();

    // The game session's tiler (GardenSession); without a game, one made on first use.
    static std::shared_ptr<RoadManager> sharedInstance();
    // The counter shared by the whole program.
    static int& tickCounter();

    // The world to tile; joins that world's game-play queue once.
    void attach(World* world);

    void tick() override;
    void updateSingleRoad(BuildingController* road);
    std::vector<BuildingController*> checkSurroundings(BuildingController* road);
    int getRoadOnX(int x, int z) const;
    std::string updateConnections(BuildingController* road);
    void drawUpdatedRoad(BuildingController* road, const std::string& key);
    void initStates();

    // How a frame is shown; the building view's setFrame unless set (tests record).
    void setFrameDrawer(std::function<void(BuildingController*, int)> drawer) { m_drawFrame = std::move(drawer); }

    const std::map<std::string, int>& stateMapper() const { return m_stateMapper; }
    int tiledPasses() const { return m_passes; }

    bool hasUp = false, hasDown = false, hasRight = false, hasLeft = false;
    bool hasUpLeft = false, hasUpRight = false, hasDownLeft = false, hasDownRight = false;

private:
    bool worldIsReady() const;

    World* m_world = nullptr;
    World* m_queuedOn = nullptr;
    std::map<std::string, int> m_stateMapper;
    int m_passes = 0;
    std::function<void(BuildingController*, int)> m_drawFrame;
};

} // namespace tessaly
