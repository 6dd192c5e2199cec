/*
 * Checks how an XML list of building assets becomes records, and what the developer screens do
 * with them. The reader is tested first, field by field, with small one-image lists. The browser
 * tests then feed a list through a substitute loader that answers at once, so the records are
 * ready as soon as the view has loaded, and go on to sort them, pick a row and show it in the
 * detail pane. The last test reads the same list through the action class, which keeps the listed
 * path where the browser puts a revision folder into it.
 */
#include "devtools/ActionBuildingLoad.h"
#include "devtools/AssetListReader.h"
#include "devtools/DetailViewController.h"
#include "devtools/RootViewController.h"
#include "server/vo/BaseBuildingSimulationDataModel.h"
#include "server/vo/BaseBuildingStaticDataModel.h"
#include "support/TempHome.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

// The two records differ on purpose: the first has padded text and spells its identifier imageId,
// the second spells it imageID. The stray asset element must not become a record.
constexpr const char* kTwoImages = R"(<?xml version="1.0" encoding="UTF-8"?>
<assets>
  <asset>ignored</asset>
  <image>
    <imageName>  pagoda  </imageName>
    <imageURL>buildings/wonders/pagoda.bld</imageURL>
    <imageId>41</imageId>
    <creationDate>2011-03-02</creationDate>
    <lastUpdate>2011-05-20</lastUpdate>
    <width> 4 </width>
    <height>3</height>
  </image>
  <image>
    <imageName>bridge</imageName>
    <imageURL>bridge.bld</imageURL>
    <imageID>42</imageID>
    <creationDate>2011-04-01</creationDate>
    <lastUpdate>2011-04-02</lastUpdate>
    <width>2</width>
    <height>2</height>
  </image>
</assets>)";

// One record of a one-image list, with the fields given.
std::string oneImage(const std::string& fields)
{
    return "<assets><image>" + fields + "</image></assets>";
}

struct CaptureCase {
    const char* name;
    // A complete document, normally built with oneImage, that must yield exactly one record.
    std::string xml;
    // Expected keys and their values as text ("" absent); numbers and dates as decimal text.
    std::vector<std::pair<std::string, std::string>> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages instead of the object's bytes.
void PrintTo(const CaptureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Turns a stored value into text so that one table can hold strings, dates and numbers. Null is
// tested first because a missing key reads as null and must come out as ""; whatever is neither
// string nor date is read as an integer.
std::string shown(const Value& value)
{
    if (value.isNull())
        return "";
    if (value.isString())
        return value.asString();
    if (value.isDate())
        return std::to_string(static_cast<long long>(value.asDate()));
    return std::to_string(value.asInt());
}

class AssetListCapture : public ::testing::TestWithParam<CaptureCase> { };

TEST_P(AssetListCapture, MarkersCaptureTheFirstTextAndStoreItWhenTheFieldEnds)
{
    const CaptureCase& c = GetParam();
    auto records = AssetListReader::read(c.xml);
    // Must stop the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(records.ok()) << records.error();
    ASSERT_EQ(records->size(), 1u);
    for (const auto& [key, value] : c.expected)
        EXPECT_EQ(shown((*records)[0][key]), value) << key;
}

// A date field stores its text and, under a second key, seconds since 1970 at midnight UTC:
// 2011-03-02 is day 15035, and 15035 * 86400 = 1299024000. An impossible date leaves that second
// key absent. A width that isn't a number becomes 0, while an empty one stores nothing. In
// FirstTextWins the XML comment splits the text in two, and just the "a" before it is kept.
INSTANTIATE_TEST_SUITE_P(Table, AssetListCapture,
    ::testing::Values(
        CaptureCase { "TrimmedText", oneImage("<imageName>\n  tower \n</imageName>"), { { "imageName", "tower" } } },
        CaptureCase {
            "Sizes", oneImage("<width>4</width><height>12</height>"), { { "width", "4" }, { "height", "12" } } },
        CaptureCase { "SizeNotANumber", oneImage("<width>wide</width>"), { { "width", "0" } } },
        CaptureCase { "Dates", oneImage("<creationDate>2011-03-02</creationDate><lastUpdate>1970-01-02</lastUpdate>"),
            { { "creationDate", "2011-03-02" }, { "dateCreation", "1299024000" }, { "lastUpdate", "1970-01-02" },
                { "dateModified", "86400" } } },
        CaptureCase { "BadDateKeepsOnlyTheText", oneImage("<creationDate>2011-13-40</creationDate>"),
            { { "creationDate", "2011-13-40" }, { "dateCreation", "" } } },
        CaptureCase { "IdentifierLowerD", oneImage("<imageId>7</imageId>"), { { "imageID", "7" }, { "imageId", "" } } },
        CaptureCase { "IdentifierUpperD", oneImage("<imageID>8</imageID>"), { { "imageID", "8" } } },
        CaptureCase { "EmptyFieldsStoreNoMarker", oneImage("<imageName/><imageURL>   </imageURL><width></width>"),
            { { "imageName", "" }, { "imageURL", "" }, { "width", "" } } },
        CaptureCase { "FirstTextWins", oneImage("<imageName>a<!-- note -->b</imageName>"), { { "imageName", "a" } } },
        CaptureCase { "FieldsOutsideTheirElementAreIgnored",
            "<assets><image><imageName>in</imageName></image><imageName>out</imageName></assets>",
            { { "imageName", "in" } } },
        CaptureCase { "UnknownElementsAreIgnored",
            oneImage("<asset>x</asset><colour>red</colour><imageName>n</imageName>"),
            { { "imageName", "n" }, { "colour", "" }, { "asset", "" } } }),
    [](const auto& info) { return std::string(info.param.name); });

// The image that comes before the assets element is skipped without an error, whereas an unclosed
// list and an empty document both fail to read.
TEST(AssetListReaderTest, ImagesBeforeTheListOpensAreDroppedAndBrokenXmlFails)
{
    auto records = AssetListReader::read(
        "<catalog><image><imageName>early</imageName></image><assets><image><imageName>late</imageName></image>"
        "</assets></catalog>");
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0]["imageName"].asString(), "late");
    EXPECT_FALSE(AssetListReader::read("<assets><image>").ok());
    EXPECT_FALSE(AssetListReader::read("").ok());
}

// The document names a local file as an entity. The reader may reject the document or return a
// record, so both outcomes pass as long as the file's text isn't in the name.
TEST(AssetListReaderTest, ExternalEntitiesAreNotLoaded)
{
    TempHome home;
    const auto secret = home.root() / "secret.txt";
    std::ofstream(secret) << "top secret";
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE assets [<!ENTITY s SYSTEM \"file://" + secret.string()
        + "\">]><assets><image><imageName>&s;</imageName></image></assets>";
    auto records = AssetListReader::read(xml);
    if (records.ok() && !records->empty()) {
        EXPECT_EQ((*records)[0]["imageName"].asString().find("top secret"), std::string::npos);
    }
}

// Keeps the order of the records, which lets the tests compare a sorted list as a whole.
std::vector<std::string> names(const std::vector<Value>& records)
{
    std::vector<std::string> out;
    for (const Value& record : records)
        out.push_back(record["imageName"].asString());
    return out;
}

class AssetBrowserTest : public ::testing::Test {
protected:
    // Builds a browser whose list is already loaded. The loader and the world have to be set
    // before view() is called, because loading the view is what requests the list.
    std::shared_ptr<RootViewController> browserWith(const std::string& xml)
    {
        auto root = std::make_shared<RootViewController>("http://content.test");
        // Answers inside the request itself, so no event loop is needed. It copies the XML but
        // records addresses through the fixture, so the browser must not ask again after the
        // fixture is gone.
        root->setLoader([this, xml](const std::string& address, RootViewController& answer) {
            asked.push_back(address);
            answer.xmlLoadSuccess(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        });
        // With no world the browser can still build the data for a test building, but has nowhere
        // to place it.
        root->setWorld([] { return nullptr; });
        root->view();
        return root;
    }
    std::vector<std::string> asked;
};

TEST_F(AssetBrowserTest, ReadsTheListFromTheContentServerWhenItsViewLoads)
{
    auto root = browserWith(kTwoImages);
    EXPECT_EQ(asked, (std::vector<std::string> { "http://content.test/dv/catalog/xml/76320/assets.xml" }));
    EXPECT_EQ(names(root->assets), (std::vector<std::string> { "pagoda", "bridge" }));
    EXPECT_EQ(root->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(root->contentSizeForViewInPopover(), (Size { 120, 600 }));
    // A failure reported after a successful load must leave the two records in place.
    root->xmlLoadFailure(); // logs only
    EXPECT_EQ(root->assets.size(), 2u);
}

TEST_F(AssetBrowserTest, SortsByNameAscendingAndByDatesNewestFirst)
{
    auto root = browserWith(R"(<assets>
      <image><imageName>moon gate</imageName><creationDate>2011-01-05</creationDate><lastUpdate>2011-09-01</lastUpdate></image>
      <image><imageName>bridge</imageName><creationDate>2011-03-01</creationDate><lastUpdate>2011-02-01</lastUpdate></image>
      <image><imageName>undated</imageName></image>
      <image><imageName>pagoda</imageName><creationDate>2010-12-31</creationDate><lastUpdate>2011-06-15</lastUpdate></image>
    </assets>)");
    root->sortByName();
    EXPECT_EQ(names(root->assets), (std::vector<std::string> { "bridge", "moon gate", "pagoda", "undated" }));
    root->sortByCreationDate();
    EXPECT_EQ(names(root->assets), (std::vector<std::string> { "bridge", "moon gate", "pagoda", "undated" }));
    // By last update the order is moon gate (September), pagoda (June), bridge (February). The
    // record without dates goes last, as it does by creation date.
    root->sortByLastModified();
    EXPECT_EQ(names(root->assets), (std::vector<std::string> { "moon gate", "pagoda", "bridge", "undated" }));
}

struct RewriteCase {
    const char* name;
    const char* from;
    const char* to;
};

void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class AssetBrowserRewrite : public ::testing::TestWithParam<RewriteCase> { };

// The folder goes in after the last slash, or at the front when there is none. An empty address
// therefore becomes the folder alone, "76318/".
TEST_P(AssetBrowserRewrite, RevisionFolderGoesBeforeTheLastComponent)
{
    EXPECT_EQ(RootViewController::rewriteAddress(GetParam().from), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, AssetBrowserRewrite,
    ::testing::Values(RewriteCase { "Nested", "buildings/wonders/pagoda.bld", "buildings/wonders/76318/pagoda.bld" },
        RewriteCase { "Bare", "bridge.bld", "76318/bridge.bld" },
        RewriteCase { "Rooted", "/art/tower.bld", "/art/76318/tower.bld" }, RewriteCase { "Empty", "", "76318/" }),
    [](const auto& info) { return std::string(info.param.name); });

// Picking a row does two things: it fills the static and simulation data for a test building, and
// passes the record to the detail pane. The width of 4 comes from the padded " 4 " in the list.
TEST_F(AssetBrowserTest, PickingARowMakesTheTestBuildingAndShowsTheRecord)
{
    auto root = browserWith(kTwoImages);
    // Has to be set before the row is picked, since the record is shown during that call.
    root->detailViewController = std::make_shared<DetailViewController>();
    root->didSelectRowAtIndexPath(*root->tableView(), IndexPath::forRow(0));
    ASSERT_NE(root->testBedStaticData, nullptr);
    EXPECT_EQ(root->testBedStaticData->m_id, 1);
    EXPECT_EQ(root->testBedStaticData->m_key, "pagoda");
    EXPECT_EQ(root->testBedStaticData->m_title, "pagoda");
    EXPECT_EQ(root->testBedStaticData->m_asset_url, "buildings/wonders/76318/pagoda.bld");
    EXPECT_EQ(root->testBedStaticData->m_width, 4);
    EXPECT_EQ(root->testBedStaticData->m_height, 3);
    EXPECT_EQ(root->testBedSimulationData->m_x, 5);
    EXPECT_EQ(root->testBedSimulationData->m_z, 5);
    const std::string description = root->detailViewController->detailDescriptionLabel->text();
    EXPECT_NE(description.find("imageName: pagoda"), std::string::npos);
    // The list spelled this field imageId; the record and the pane use the single key imageID.
    EXPECT_NE(description.find("imageID: 41"), std::string::npos);
}

TEST_F(AssetBrowserTest, DetailPaneShowsTheEventsButtonOnlyWhileTheListIsHidden)
{
    DetailViewController detail;
    auto button = std::make_shared<Button>();
    auto popover = std::make_shared<View>();
    detail.willHideViewController(button, popover);
    EXPECT_EQ(detail.toolbar->subviews().front(), button);
    EXPECT_EQ(button->currentTitle(), "Events");
    EXPECT_EQ(detail.popoverController, popover);
    // Choosing an item while the popover is up hides it, but the controller keeps its pointer
    // until the list is shown again.
    detail.setDetailItem(Value::dictionary({ { "imageName", Value("x") } }));
    EXPECT_TRUE(popover->isHidden()); // dismissed
    detail.willShowViewController();
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_EQ(detail.popoverController, nullptr);
}

TEST(ActionBuildingLoadTest, ReadsTheSameListAndKeepsTheListedPathWhenPlacing)
{
    ActionBuildingLoad action;
    action.setWorld([] { return nullptr; });
    ASSERT_TRUE(action.parseXMLData(kTwoImages));
    EXPECT_EQ(names(action.assets), (std::vector<std::string> { "pagoda", "bridge" }));
    // The list has two records, so index 5 is out of range and gives null before any placing.
    // Index 0 is valid and gives null because there is no world.
    EXPECT_EQ(action.addBuilding(5, 0, 1, 1), nullptr); // no such record
    EXPECT_EQ(action.addBuilding(0, 0, 1, 1), nullptr); // no world
    auto [definition, placement]
        = RootViewController::testBedFor(action.assets[1], action.assets[1]["imageURL"].asString(), 7, 9);
    EXPECT_EQ(definition->m_asset_url, "bridge.bld");
    EXPECT_EQ(placement->m_x, 7);
    EXPECT_EQ(placement->m_z, 9);
    EXPECT_FALSE(action.parseXMLData("<assets>"));
}

} // namespace
} // namespace tessaly::test
