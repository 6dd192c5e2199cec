/*
 * Loads an asset list, shows it as table rows and turns a picked row into a test building in the
 * world. viewDidLoad connects the table and starts the load; the loader answers through the
 * success or failure call, and success replaces the records and reloads the table. Sorting
 * reorders those same records, so a row number is also an index into assets. A pick builds the
 * definition and placement, passes the record to the detail pane and then swaps the test building.
 */
#include "devtools/RootViewController.h"

#include "app/links/GardenWorld.h"
#include "devtools/AssetListReader.h"
#include "devtools/DetailViewController.h"
#include "devtools/SceneViewerFetch.h"
#include "foundation/ConsoleLog.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "server/vo/BaseBuildingStaticDataModel.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"

#include <algorithm>

namespace tessaly {

namespace {

// Records without the key go last; equal keys keep their order.
void sortBy(std::vector<Value>& records, const char* key, bool ascending, bool byDate)
{
    std::stable_sort(records.begin(), records.end(), [&](const Value& a, const Value& b) {
        const Value& x = a[key];
        const Value& y = b[key];
        const bool hasX = byDate ? x.isDate() : x.isString();
        const bool hasY = byDate ? y.isDate() : y.isString();
        // A record with the key wins in both directions, so sorting newest first does not lift
        // undated records to the top.
        if (hasX != hasY)
            return hasX;
        // Two records without the key count as equal. Returning false keeps the ordering valid for
        // the sort and avoids reading a value of the wrong kind.
        if (!hasX)
            return false;
        if (byDate)
            return ascending ? x.asDate() < y.asDate() : x.asDate() > y.asDate();
        // Names compare by character code, so "Zoo" comes before "apple".
        return ascending ? x.asString() < y.asString() : x.asString() > y.asString();
    });
}

} // namespace

// The world is looked up at each pick rather than here, so the controller can be built before a
// garden exists.
RootViewController::RootViewController(std::string host)
    : m_host(std::move(host))
    , m_world([] { return GardenWorld::shared(); })
{
    // This loader answers before it returns, so the records are already in place, or the failure
    // logged, when parseXMLFile comes back.
    m_loader = [](const std::string& address, RootViewController& answer) {
        if (auto body = SceneViewerFetch::read(address))
            answer.xmlLoadSuccess(std::vector<std::uint8_t>(body->begin(), body->end()));
        else
            answer.xmlLoadFailure();
    };
}

void RootViewController::loadView()
{
    // The width is 120 times 2.5, so 300.
    m_table = std::make_shared<TableView>(Rect { 0, 0, kPopoverWidth * 2.5, Screen::main().bounds().size.height });
    m_table->setAccessibilityIdentifier("assetList");
    setView(m_table);
}

void RootViewController::viewDidLoad()
{
    // The controller must already be owned by a shared pointer here, because the table is given
    // shared pointers to it.
    auto self = std::static_pointer_cast<RootViewController>(shared_from_this());
    m_table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    // The load starts after the data source is set, so an answer that comes at once can already
    // fill the rows.
    parseXMLFile();
}

void RootViewController::parseXMLFile()
{
    if (m_loader)
        m_loader(m_host + kAssetListPath, *this);
}

void RootViewController::xmlLoadSuccess(const std::vector<std::uint8_t>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto records = AssetListReader::read(text);
    // A list that does not parse leaves the former records and rows as they were.
    if (!records) {
        ConsoleLog::info(kXmlNull);
        return;
    }
    assets = std::move(*records);
    if (m_table)
        m_table->reloadData();
}

void RootViewController::xmlLoadFailure()
{
    ConsoleLog::info(kFailed);
}

void RootViewController::sortByName()
{
    sortBy(assets, AssetListReader::kImageName, true, false);
    rewriteVisibleCells();
}

// Newest first. It sorts by the parsed date, not the listed text, so a record whose creation date
// did not parse goes to the end.
void RootViewController::sortByCreationDate()
{
    sortBy(assets, AssetListReader::kDateCreation, false, true);
    rewriteVisibleCells();
}

void RootViewController::sortByLastModified()
{
    sortBy(assets, AssetListReader::kDateModified, false, true);
    rewriteVisibleCells();
}

void RootViewController::rewriteVisibleCells()
{
    if (m_table)
        m_table->reloadData();
}

// Cuts after the last slash: "art/tree.png" becomes "art/76318/tree.png". Without a slash the
// folder goes in front, so "tree.png" becomes "76318/tree.png".
std::string RootViewController::rewriteAddress(const std::string& imageURL)
{
    const auto slash = imageURL.rfind('/');
    if (slash == std::string::npos)
        return kRevisionFolder + imageURL;
    return imageURL.substr(0, slash + 1) + kRevisionFolder + imageURL.substr(slash + 1);
}

std::pair<std::shared_ptr<BaseBuildingStaticDataModel>, std::shared_ptr<BaseBuildingSimulationDataModel>>
RootViewController::testBedFor(const Value& record, const std::string& assetUrl, int x, int z)
{
    auto definition = std::make_shared<BaseBuildingStaticDataModel>();
    definition->m_id = 1;
    definition->m_key = record[AssetListReader::kImageName].asString();
    definition->m_title = definition->m_key;
    definition->m_asset_url = assetUrl;
    // AssetListReader reads sizes as int before widening them, so narrowing to 32 bits loses
    // nothing for its records.
    definition->m_width = std::int32_t(record[AssetListReader::kWidth].asInt());
    definition->m_height = std::int32_t(record[AssetListReader::kHeight].asInt());
    auto placement = std::make_shared<MuseumDecorationVO>();
    placement->m_x = x;
    placement->m_z = z;
    return { definition, placement };
}

std::shared_ptr<TableViewCell> RootViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, kCellIdentifier);
    // The row is checked because the table may ask with a path the current list does not cover;
    // the cell is returned either way.
    if (path.row >= 0 && path.row < int(assets.size()))
        cell->textLabel().setText(assets[path.row][AssetListReader::kImageName].asString());
    return cell;
}

void RootViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (path.row < 0 || path.row >= int(assets.size()))
        return;
    // This refers into assets, so the list must not be reloaded or sorted before the detail pane
    // has been given the record.
    const Value& record = assets[path.row];
    auto [definition, placement]
        = testBedFor(record, rewriteAddress(record[AssetListReader::kImageURL].asString()), kTestBedX, kTestBedZ);
    // Both objects are kept and the detail pane is filled before the world is asked for, so a pick
    // without a garden still shows its record.
    testBedStaticData = definition;
    testBedSimulationData = placement;
    if (detailViewController)
        detailViewController->setDetailItem(record);
    World* world = m_world ? m_world() : nullptr;
    if (!world)
        return;
    // The former test building goes first, because the new one is placed on the same tile, (5, 5).
    if (m_testBuilding)
        world->removeBuilding(m_testBuilding);
    m_testBuilding = world->createBuilding(testBedStaticData, testBedSimulationData, nullptr, kBuildingType);
    world->updateCamera();
}

} // namespace tessaly
