#pragma once

#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class BaseBuildingSimulationDataModel;
class BaseBuildingStaticDataModel;
class BuildingController;
class DetailViewController;
class World;

// The asset browser's list pane: the images of an asset list, sortable by name and by date,
// and a picked one placed in the garden as a test building (developer tool).
class RootViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr const char* kAssetListPath = "/dv/catalog/xml/76320/assets.xml";
    static constexpr const char* kRevisionFolder = "76318/";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kXmlNull = "xml data null.....";
    static constexpr const char* kFailed = "Failed";
    static constexpr int kTestBedX = 5;
    static constexpr int kTestBedZ = 5;
    static constexpr int kBuildingType = 1;
    static constexpr double kPopoverWidth = 120;
    static constexpr double kPopoverHeight = 600;

    // Reads the bytes at an address and answers through xmlLoadSuccess or xmlLoadFailure.
    using Loader = std::function<void(const std::string& address, RootViewController& answer)>;

    // `host`: the content server's address, before the list's path.
    explicit RootViewController(std::string host = {});

    void loadView() override;
    void viewDidLoad() override;
    Size contentSizeForViewInPopover() const { return { kPopoverWidth, kPopoverHeight }; }

    void parseXMLFile();
    void xmlLoadSuccess(const std::vector<std::uint8_t>& bytes);
    void xmlLoadFailure();

    void sortByName();
    void sortByCreationDate();
    void sortByLastModified();

    // The building-art path with the revision folder before its last component.
    static std::string rewriteAddress(const std::string& imageURL);
    // The test building's definition and placement for a record: id 1, key and title the image
    // name, the given art path, the record's size, at (x, z).
    static std::pair<std::shared_ptr<BaseBuildingStaticDataModel>, std::shared_ptr<BaseBuildingSimulationDataModel>>
    testBedFor(const Value& record, const std::string& assetUrl, int x, int z);

    int numberOfRowsInSection(TableView&, int) override { return int(assets.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

    void setLoader(Loader loader) { m_loader = std::move(loader); }
    // The world the test building goes into (the program's one unless set).
    void setWorld(std::function<World*()> world) { m_world = std::move(world); }

    std::vector<Value> assets;
    std::shared_ptr<DetailViewController> detailViewController;
    std::shared_ptr<BaseBuildingStaticDataModel> testBedStaticData;
    std::shared_ptr<BaseBuildingSimulationDataModel> testBedSimulationData;
    const std::shared_ptr<TableView>& tableView() const { return m_table; }

private:
    void rewriteVisibleCells();

    std::string m_host;
    Loader m_loader;
    std::function<World*()> m_world;
    std::shared_ptr<TableView> m_table;
    BuildingController* m_testBuilding = nullptr;
};

} // namespace tessaly
