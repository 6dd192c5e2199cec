/*
 * Reads an asset list from an address or from XML text and places buildings from its records in a
 * world. A parse has to succeed before addBuilding can find a record, since its index refers to
 * the list last read. The world is asked for at each placement, so none need exist at
 * construction.
 */
#include "devtools/ActionBuildingLoad.h"

#include "app/links/GardenWorld.h"
#include "devtools/AssetListReader.h"
#include "devtools/RootViewController.h"
#include "devtools/SceneViewerFetch.h"
#include "foundation/ConsoleLog.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "server/vo/BaseBuildingStaticDataModel.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

ActionBuildingLoad::ActionBuildingLoad()
    : m_world([] { return GardenWorld::shared(); })
{
}

bool ActionBuildingLoad::parseXMLFile(const std::string& address)
{
    addressParser = address;
    auto body = SceneViewerFetch::read(address);
    if (!body) {
        ConsoleLog::info(RootViewController::kFailed);
        return false;
    }
    return parseXMLData(*body);
}

bool ActionBuildingLoad::parseXMLData(std::string_view xml)
{
    auto records = AssetListReader::read(xml);
    if (!records) {
        ConsoleLog::info(RootViewController::kXmlNull);
        return false;
    }
    // Reached only after a good read, so a failed parse leaves the previous list usable.
    assets = std::move(*records);
    return true;
}

BuildingController* ActionBuildingLoad::addBuilding(int index, int, int x, int z)
{
    if (index < 0 || index >= int(assets.size()))
        return nullptr;
    World* world = m_world ? m_world() : nullptr;
    if (!world)
        return nullptr;
    const Value& record = assets[std::size_t(index)];
    auto [definition, placement]
        = RootViewController::testBedFor(record, record[AssetListReader::kImageURL].asString(), x, z);
    BuildingController* building
        = world->createBuilding(definition, placement, nullptr, RootViewController::kBuildingType);
    world->updateCamera();
    // A building that could not be created is not recorded, and the caller gets null.
    if (building)
        placed.push_back(building);
    return building;
}

} // namespace tessaly
