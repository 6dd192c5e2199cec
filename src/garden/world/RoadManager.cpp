/*
 * Picks an art frame for each path in the world from its four straight neighbours. A tick that
 * passes the counter and readiness checks collects the paths and runs updateSingleRoad on each,
 * which clears the direction flags, sets them from the grid and turns them into a letter key for
 * the frame table. The flags are members shared by those steps, so the steps must run in that
 * order for one path at a time.
 */
#include "garden/world/RoadManager.h"

#include "garden/hud/GardenSession.h"
#include "isoEngine/IGameViewController.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"

namespace tessaly {

// Keys list their letters in the order t, b, r, l, just as updateConnections builds them; a key
// spelled in another order would not be found. A lone path and a full crossing share frame 15.
RoadManager::RoadManager()
    : m_stateMapper({ { "uc", 15 }, { "t", 11 }, { "b", 14 }, { "r", 13 }, { "l", 12 }, { "tb", 10 }, { "tr", 3 },
        { "tl", 1 }, { "br", 4 }, { "bl", 2 }, { "rl", 9 }, { "tbr", 7 }, { "tbl", 6 }, { "trl", 5 }, { "brl", 8 },
        { "tbrl", 15 } })
{
}

std::shared_ptr<RoadManager> RoadManager::sharedInstance()
{
    return GardenSession::roads();
}

int& RoadManager::tickCounter()
{
    static int counter = 0;
    return counter;
}

void RoadManager::attach(World* world)
{
    m_world = world;
    // m_queuedOn outlives a detach with null, so attaching the same world again does not queue the
    // tiler twice. It is set only once a controller was there to queue on, so an earlier attach
    // without one can be repeated.
    if (!world || m_queuedOn == world)
        return;
    if (IGameViewController* controller = world->gameViewController()) {
        controller->addToGamplayQueue(shared_from_this());
        m_queuedOn = world;
    }
}

// Needs a non-null m_world, which tick() checks first. An empty world counts as not ready.
bool RoadManager::worldIsReady() const
{
    const auto& buildings = m_world->buildingControllers();
    if (buildings.empty())
        return false;
    for (const auto& building : buildings) {
        // Art still on its way holds the tiling back; art that failed never arrives, so it does not.
        if (building->getView() && building->getView()->isArtLoading())
            return false;
    }
    return true;
}

void RoadManager::tick()
{
    int& counter = tickCounter();
    // The counter runs 1, 2, 0, so work happens on the first tick and each third one after it. If
    // the world is not ready on that tick, the next try comes three ticks later.
    counter = (counter + 1) % 3;
    if (counter != 1 || !m_world || !worldIsReady())
        return;
    ++m_passes;
    std::vector<BuildingController*> roads;
    for (const auto& building : m_world->buildingControllers())
        if (building->buildingType() == kPathType)
            roads.push_back(building.get());
    for (BuildingController* road : roads)
        updateSingleRoad(road);
}

void RoadManager::initStates()
{
    hasUp = hasDown = hasRight = hasLeft = false;
    hasUpLeft = hasUpRight = hasDownLeft = hasDownRight = false;
}

// Returns an index into the world's building list, or -1 without a world or a path at that cell.
// The index holds only while the list is unchanged, so callers use it at once.
int RoadManager::getRoadOnX(int x, int z) const
{
    if (!m_world)
        return -1;
    const auto& buildings = m_world->buildingControllers();
    for (std::size_t i = 0; i < buildings.size(); ++i) {
        const auto& building = buildings[i];
        if (building->buildingType() == kPathType && building->gridX() == x && building->gridZ() == z)
            return int(i);
    }
    return -1;
}

// Only ever raises flags, so initStates() must run first or the previous path's neighbours would
// leak in. Diagonal neighbours are flagged and returned too, but updateConnections ignores them.
std::vector<BuildingController*> RoadManager::checkSurroundings(BuildingController* road)
{
    const int x = road->gridX();
    const int z = road->gridZ();
    struct Direction {
        bool* flag;
        int dx;
        int dz;
    };
    // Up and down run along x, right and left along z. A path at (4, 4) with paths at (3, 4) and
    // (4, 3) sets hasUp and hasRight, which gives the key "tr" and frame 3.
    const Direction directions[] = { { &hasUp, -1, 0 }, { &hasDown, 1, 0 }, { &hasRight, 0, -1 }, { &hasLeft, 0, 1 },
        { &hasDownLeft, 1, 1 }, { &hasDownRight, 1, -1 }, { &hasUpLeft, -1, 1 }, { &hasUpRight, -1, -1 } };
    std::vector<BuildingController*> found;
    for (const Direction& d : directions) {
        const int index = getRoadOnX(x + d.dx, z + d.dz);
        if (index < 0)
            continue;
        *d.flag = true;
        found.push_back(m_world->buildingControllers()[std::size_t(index)].get());
    }
    return found;
}

std::string RoadManager::updateConnections(BuildingController* road)
{
    std::string key;
    if (hasUp)
        key += "t";
    if (hasDown)
        key += "b";
    if (hasRight)
        key += "r";
    if (hasLeft)
        key += "l";
    if (key.empty())
        key = kLoneKey;
    drawUpdatedRoad(road, key);
    return key;
}

void RoadManager::drawUpdatedRoad(BuildingController* road, const std::string& key)
{
    // Draws nothing when no path stands at this cell, or when there is neither a view nor a custom
    // drawer to show the frame.
    if (getRoadOnX(road->gridX(), road->gridZ()) < 0 || (!road->getView() && !m_drawFrame))
        return;
    auto frame = m_stateMapper.find(key);
    if (frame == m_stateMapper.end())
        return;
    if (m_drawFrame)
        m_drawFrame(road, frame->second);
    else
        road->getView()->setFrame(road->staticData(), frame->second);
}

void RoadManager::updateSingleRoad(BuildingController* road)
{
    initStates();
    checkSurroundings(road);
    updateConnections(road);
}

} // namespace tessaly
