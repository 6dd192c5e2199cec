#pragma once

#include "server/actionInterface/Action.h"

#include <functional>
#include <string>
#include <vector>

namespace tessaly {

class BuildingController;
class World;

// Developer test: reads an asset list like the asset browser and, on request, places one of
// its images as a building at a chosen tile, keeping every building it placed. Running it as
// an action does nothing.
class ActionBuildingLoad : public Action {
public:
    static constexpr const char* kClassName = "ActionBuildingLoad";

    ActionBuildingLoad();

    void execute() override { }
    // Reads and parses the list at an address; false when it could not be read or parsed.
    bool parseXMLFile(const std::string& address);
    // Parses a list already in memory.
    bool parseXMLData(std::string_view xml);
    // Places record `index` at (x, z) with its building-art path as listed; the mission id is
    // not used. Null when the index is out of range or there is no world.
    BuildingController* addBuilding(int index, int missionID, int x, int z);

    void setWorld(std::function<World*()> world) { m_world = std::move(world); }

    std::vector<Value> assets;
    std::string addressParser;
    std::vector<BuildingController*> placed;

private:
    std::function<World*()> m_world;
};

} // namespace tessaly
