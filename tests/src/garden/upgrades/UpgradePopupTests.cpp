/*
 * Tests the upgrade feature from the requirement tables through the popup to the congratulation.
 * The first group loads rows, inventories and neighbour requests; the next ones cover opening the
 * popup, ordering and laying out its tiles, and its buttons; the last follows the server's answer
 * into the player, the building and the garden. Most tests set rows and holdings, open the popup,
 * act on it, look up the held call and then end it by hand. Tables of cases run several rounds on
 * one fixture, so state left by a round is either reset at the start of the next or is itself part
 * of what is tested.
 */
#include "UpgradeFixture.h"

#include "garden/hud/UpgradeLevelInfoTile.h"
#include "server/ServerSession.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "support/ReachableControls.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "window/Application.h"

namespace tessaly::test {
namespace {

using Rows = std::vector<std::shared_ptr<UpgradeRequirementVO>>;

// Writes a row as material and size id, such as "1602:4"; a row without a size shows the material
// alone.
std::vector<std::string> materialsOf(const Rows& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r->material.value_or("") + (r->size ? ":" + *r->size : ""));
    return out;
}

class UpgradeTables : public UpgradeFixture {
protected:
    // The start-up load, answered with `reply`.
    void load(const Value& reply)
    {
        MaterialManager::sharedInstance()->getAllMaterials(report());
        auto action = held(GetMaterialsAction::kClassName);
        // A failed assertion leaves this helper but not the calling test; it keeps the next line
        // from using a null action.
        ASSERT_NE(action, nullptr);
        action->success(reply);
    }
};

TEST_F(UpgradeTables, RowsAreKeyedByFootprintAndReadExactRowsBeforeAllRows)
{
    // The definitions arrive with the rows: the askable list can only be built if they go in first.
    game()->setDecorationDictionary({});
    // The catalogue was emptied above, so 1701, 1702 and the crystal 1703 can be known only from
    // this reply.
    Value definitions
        = Value::array({ Value::dictionary({ { "did", "1701" }, { "kind", "10" }, { "resource_path", "m" } }),
            Value::dictionary({ { "did", "1702" }, { "kind", "10" }, { "resource_path", "m" } }),
            Value::dictionary({ { "did", "1703" }, { "kind", "11" }, { "resource_path", "m" } }) });
    // Rows for 2 x 2 and for all footprints are mixed with rows for other sizes, so both the
    // grouping and the server's order within a group can be seen.
    Value rows = Value::array(
        { row("2", "0", "1701", false, "1"), row("2", "4", "1602", true, "2"), row("2", "0", "1702", false, "3"),
            row("2", "4", "1701", false, "4"), row("2", "5", "1702", false, "5"), row("2", "4", "1703", false, "6"),
            row("2", "1", "1702", true, "7"), row("2", "2", "1701", false, "8"), row("2", "3", "1701", false, "9") });
    load(Value::dictionary(
        { { "dataVO", Value::dictionary({ { "upgrade_reqs", rows }, { "decoration_definitions", definitions } }) } }));

    EXPECT_EQ(posted, (std::vector<std::string> { kStartupReport }));
    // Size "4" comes first in server order (1602, 1701, 1703), then the size "0" rows (1701,
    // 1702). 1701 appears twice because the two groups are joined without merging, and the rows
    // for sizes 1, 2, 3 and 5 stay out.
    EXPECT_EQ(materialsOf(game()->getUpgradeRequirements(7, 1, 2, "2x2")),
        (std::vector<std::string> { "1602:4", "1701:4", "1703:4", "1701:0", "1702:0" }));
    const std::pair<const char*, const char*> sizes[]
        = { { "0", "all" }, { "1", "1x1" }, { "2", "1x2" }, { "3", "2x1" }, { "4", "2x2" }, { "5", "3x3" } };
    for (const auto& [size, dimension] : sizes) {
        SCOPED_TRACE(size);
        EXPECT_EQ(game()->dimensionIds().at(size), dimension);
        // The table key joins kind, sub-kind, level and footprint, so size "4" at level 2 is found
        // under "7_1_2_2x2".
        EXPECT_TRUE(game()->decorationUpgradeRequirementsDictionary().count(std::string("7_1_2_") + dimension));
    }
    // Kind 10 only (1703 is a crystal), from non-silver rows, each once, in server order.
    std::vector<std::string> askable;
    for (const auto& d : game()->askableMaterialArray())
        askable.push_back(d->did.value_or(""));
    // 1701 is in four non-silver rows and still listed once. 1702 also has a silver row, but its
    // non-silver ones qualify it; 1602 has a silver row alone and stays out.
    EXPECT_EQ(askable, (std::vector<std::string> { "1701", "1702" }));
}

TEST_F(UpgradeTables, ANullOrEmptyAnswerEndsThePhaseAndKeepsTheTables)
{
    // One row is in place beforehand, so a reply that wiped the table would show as a size of 0
    // below.
    setRows({ row("2", "4", "1602", true, "3") });
    const struct {
        const char* name;
        Value reply;
    } cases[] = {
        { "null dataVO", Value::dictionary({ { "dataVO", Value() } }) },
        { "empty lists",
            Value::dictionary({ { "dataVO",
                Value::dictionary(
                    { { "upgrade_reqs", Value::array() }, { "decoration_definitions", Value::array() } }) } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        load(c.reply);
        // The start-up phase waits for this report, so even an answer without content has to
        // produce it, and exactly once.
        EXPECT_EQ(posted, (std::vector<std::string> { kStartupReport }));
        EXPECT_EQ(game()->getUpgradeRequirements(7, 1, 2, "2x2").size(), 1u);
        // 1602 comes from the fixture's catalogue, which an empty definition list must not
        // replace.
        EXPECT_NE(game()->getDecorationWithDid(1602), nullptr);
    }
}

TEST_F(UpgradeTables, AFailedLoadEndsThePhaseEmptyAndIsAskedAgainOnTheForeground)
{
    MaterialManager::sharedInstance()->getAllMaterials(report());
    // A true result means that the manager handled the failure itself.
    EXPECT_TRUE(held(GetMaterialsAction::kClassName)->fail(Value::dictionary())); // claimed
    EXPECT_EQ(posted, (std::vector<std::string> { kStartupReport }));
    // This flag is what the return to the foreground acts on: it stays set until a load succeeds.
    EXPECT_TRUE(MaterialManager::sharedInstance()->materialsMissing());
    EXPECT_TRUE(game()->decorationUpgradeRequirementsDictionary().empty());

    // The next return to the foreground asks again; a second failure and the late success end
    // quietly, the start-up being long over.
    for (bool succeed : { false, true }) {
        // The first round fails and the second succeeds, so the second also proves that a failed
        // retry leaves the request open for another.
        NotificationCenter::defaultCenter().post(Application::WillEnterForegroundNotification);
        auto retry = held(GetMaterialsAction::kClassName);
        ASSERT_NE(retry, nullptr);
        if (succeed)
            retry->success(Value::dictionary({ { "dataVO",
                Value::dictionary({ { "upgrade_reqs", Value::array({ row("2", "4", "1602", true, "3") }) } }) } }));
        else
            EXPECT_TRUE(retry->fail(Value::dictionary()));
    }
    // Still the single report from the first failure; neither retry adds one.
    EXPECT_EQ(posted, (std::vector<std::string> { kStartupReport }));
    EXPECT_FALSE(MaterialManager::sharedInstance()->materialsMissing());
    EXPECT_EQ(game()->getUpgradeRequirements(7, 1, 2, "2x2").size(), 1u);
    // Loaded: the foreground asks nothing more.
    const std::size_t started = HeldAction::started().size();
    NotificationCenter::defaultCenter().post(Application::WillEnterForegroundNotification);
    // Comparing the number of started actions catches a new request of whatever kind, pending or
    // not.
    EXPECT_EQ(HeldAction::started().size(), started);
}

TEST_F(UpgradeTables, AReplyReplacesTheInventoryOnlyWhenItCarriesOne)
{
    // The brick count expected after the reply is 7 when it brings an inventory and otherwise the
    // 2 held before. A null list counts as no list, not as an empty inventory.
    const struct {
        const char* name;
        Value reply;
        int bricks;
    } cases[] = {
        { "a new inventory",
            Value::dictionary({ { "payload",
                Value::dictionary({ { "nonplaceable_inventory",
                    Value::array(
                        { Value::dictionary({ { "did", "1602" }, { "kind", "10" }, { "count", "7" } }) }) } }) } }),
            7 },
        { "no payload", Value::dictionary(), 2 },
        { "no inventory in the payload", Value::dictionary({ { "payload", Value::dictionary({ { "user", 1 } }) } }),
            2 },
        { "a null inventory",
            Value::dictionary({ { "payload", Value::dictionary({ { "nonplaceable_inventory", Value() } }) } }), 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to 2 in each round, since the first case leaves 7 behind.
        setHoldings({ { "1602", 2 } });
        applyNonplaceableInventory(ServerSession::innermost(), c.reply);
        EXPECT_EQ(game()->materialInventory()->at("1602")->count, std::to_string(c.bricks));
    }
}

TEST_F(UpgradeTables, MaterialRequestsRecordTheAskedNeighboursAndConfirmFromTheSecondOn)
{
    auto manager = MaterialManager::sharedInstance();
    // The rounds build on one another through the manager's state: the failed probe leaves the
    // flag unset, the first success sets it, and the confirmation depends on the flag having been
    // set before the request.
    const struct {
        bool succeed;
        Value asked;
        bool requestedAfter;
        bool confirmed;
    } cases[] = {
        { false, Value(), false, false }, // a failed first probe leaves the probe to do again
        { true, Value::array({ "7", "8", "7" }), true, false }, // the first answer: no confirmation
        { true, Value(), true, true },
    };
    for (const auto& c : cases) {
        opened.clear();
        posted.clear();
        manager->sendMaterialGifts(Value::array({ "1601" }), Value::array({ "7", "8" }));
        auto request = held(SendMaterialRequestAction::kClassName);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->actionId(), MaterialManager::kSendMaterialRequestActionId);
        // The parameters are the same in all three rounds; whether the request is the first or a
        // later one shows in the handling of the answer.
        EXPECT_EQ(request->actionParameter(),
            Value::dictionary({ { "materialGiftsVOArray", Value::array({ "1601" }) },
                { "neighborIdsArray", Value::array({ "7", "8" }) } }));
        if (c.succeed)
            request->success(
                Value::dictionary({ { "payload", Value::dictionary({ { "already_requested", c.asked } }) } }));
        else
            EXPECT_TRUE(request->fail(Value::dictionary()));
        // The notification follows success and failure alike.
        EXPECT_EQ(posted, (std::vector<std::string> { "notificationMaterialGiftSent" }));
        EXPECT_EQ(manager->isNeighborlistForMaterialRequested(), c.requestedAfter);
        EXPECT_EQ(opened.size(), c.confirmed ? 1u : 0u);
    }
    // Ids map to themselves, so the repeated "7" in the second answer leaves one entry, and the
    // null list in the third answer removes nothing.
    EXPECT_EQ(
        manager->alreadyRequestedNeighborDic(), (std::map<std::string, std::string> { { "7", "7" }, { "8", "8" } }));
}

class UpgradeOpening : public UpgradeFixture { };

TEST_F(UpgradeOpening, TheLastStageOpensNothingAndAnyOtherRefreshesTheInventoryFirst)
{
    // A building at its last stage is refused, 3 of 3 and 1 of 1. Equality alone is not the rule,
    // though: a definition with 0 stages opens for a building at stage 0.
    const struct {
        const char* stages;
        int stage;
        bool opens;
    } cases[] = { { "3", 3, false }, { "1", 1, false }, { "0", 0, true }, { "3", 2, true }, { "4", 1, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stages) + " at " + std::to_string(c.stage));
        posted.clear();
        building->cur_stage = c.stage;
        auto decoration = definition("1201", "7", "1", 2, "2", c.stages);
        // Success here means that the inventory call was started; the popup itself appears after
        // the answer.
        EXPECT_EQ(MaterialManager::sharedInstance()->showUpgradeBuildingPopUp(building, decoration), c.opens);
        auto inventory = held(GetNonPlaceableInventoryAction::kClassName);
        EXPECT_EQ(inventory != nullptr, c.opens);
        EXPECT_EQ(posted, c.opens ? std::vector<std::string> { "inactivateIsoLayer" } : std::vector<std::string> {});
        if (inventory)
            inventory->success(Value::dictionary());
        EXPECT_EQ(popup() != nullptr, c.opens);
        if (c.opens) {
            // The garden is inactive only while the call is under way and is active again once the
            // popup is up.
            EXPECT_EQ(posted, (std::vector<std::string> { "inactivateIsoLayer", "activateIsoLayer" }));
            EXPECT_EQ(popup()->currentBuilding, building);
            EXPECT_EQ(popup()->currentBuildingDecoration, decoration);
        }
        // Closed so that the next round's lookup cannot find this round's popup.
        m_views->closePopup(UpgradeBuildingPopUp::kClassName);
    }
}

TEST_F(UpgradeOpening, TheInventoryCallCarriesItsIdAndAFailureOnlyReactivatesTheGarden)
{
    EXPECT_TRUE(
        MaterialManager::sharedInstance()->showUpgradeBuildingPopUp(building, game()->getDecorationWithDid(1201)));
    auto inventory = held(GetNonPlaceableInventoryAction::kClassName);
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->actionId(), MaterialManager::kGetInventoryActionId);
    EXPECT_TRUE(inventory->fail(Value::dictionary()));
    // The garden has to be woken after a failure too, otherwise it would stay inactive with no
    // popup to show for it.
    EXPECT_EQ(posted, (std::vector<std::string> { "inactivateIsoLayer", "activateIsoLayer" }));
    EXPECT_EQ(popup(), nullptr);
}

class UpgradeRows : public UpgradeFixture { };

TEST_F(UpgradeRows, SilverRowsMoveForwardOneByOne)
{
    // Rows with a name and a silver flag are enough, because the ordering reads nothing else that
    // the test depends on.
    auto make = [](const char* name, bool silver) {
        auto r = std::make_shared<UpgradeRequirementVO>();
        r->material = name;
        r->is_silver = silver ? "1" : "0";
        return r;
    };
    Rows rows = { make("A", false), make("B", true), make("C", false), make("D", true) };
    std::vector<std::string> order;
    for (const auto& r : UpgradeBuildingPopUp::silverRowsForward(rows))
        order.push_back(*r->material);
    // The expected order is what comes of swapping each silver row in turn with the first one: A B
    // C D becomes B A C D at B, then D A C B at D. The last silver row therefore leads, and the
    // order among the others is not kept.
    EXPECT_EQ(order, (std::vector<std::string> { "D", "A", "C", "B" }));
}

TEST_F(UpgradeRows, TilesFillRowsOfTheDevicesWidth)
{
    // A partly filled row counts in full: 5 tiles take 3 rows of two or 2 rows of three, and no
    // tiles take no row.
    const struct {
        std::size_t tiles;
        int perRow, rows;
    } counts[] = { { 5, 2, 3 }, { 5, 3, 2 }, { 0, 2, 0 }, { 4, 2, 2 }, { 1, 3, 1 } };
    for (const auto& c : counts)
        EXPECT_EQ(UpgradeBuildingPopUp::rowsFor(c.tiles, c.perRow), c.rows);

    // Five tiles leave the last row incomplete on both devices, three to a row on the iPad and two
    // on the phone.
    setRows({ row("2", "4", "1601", false, "1"), row("2", "4", "1602", true, "1"), row("2", "0", "1603", false, "1"),
        row("2", "0", "1601", false, "2"), row("2", "0", "1603", false, "3") });
    const struct {
        bool pad;
        int perRow, rows;
        double height, holderW, holderH;
    } devices[] = { { true, 3, 2, 146, 409, 154 }, { false, 2, 3, 152, 268, 149 } };
    for (const auto& d : devices) {
        SCOPED_TRACE(d.pad ? "iPad" : "phone");
        // Set before opening, since the tiles per row, the sizes and the scale all follow from the
        // device.
        ProgramSettings::setIsPadDevice(d.pad);
        auto shown = open();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->numberOfRow, d.perRow);
        ASSERT_EQ(shown->tilesArray.size(), 5u);
        TableView& table = *shown->tableView;
        EXPECT_EQ(shown->numberOfRowsInSection(table, 0), d.rows);
        EXPECT_EQ(shown->heightForRowAtIndexPath(table, IndexPath::forRow(0)), d.height);
        // The holder is found by its tag inside the second row's cell, so the checks cover the
        // rows after the first, where the tile index has to be offset.
        auto cell = shown->cellForRowAtIndexPath(table, IndexPath::forRow(1));
        View* holder = cell->contentView().viewWithTag(UpgradeBuildingPopUp::kHolderTag);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->frame().size.width, d.holderW);
        EXPECT_EQ(holder->frame().size.height, d.holderH);
        // Row 1 holds the tiles from index perRow on, each at c x (w + 8), 3.
        const std::size_t inRow = std::min<std::size_t>(d.perRow, 5 - d.perRow);
        // With five tiles row 1 holds two on either device: on the iPad 2 remain of a possible 3,
        // on the phone 3 remain but 2 fit.
        ASSERT_EQ(holder->subviews().size(), inRow);
        for (std::size_t c = 0; c < inRow; ++c) {
            const auto& tile = shown->tilesArray[d.perRow + c]->view();
            EXPECT_EQ(tile->superview(), holder);
            EXPECT_EQ(tile->frame().origin.x, double(c) * (tile->frame().size.width + 8));
            EXPECT_EQ(tile->frame().origin.y, 3);
        }
        // The phone layout of 480 x 320 is enlarged by just under 2.4, which brings it to 1152 x
        // 768; the iPad layout keeps its size.
        const AffineTransform t = shown->view()->transform();
        EXPECT_NEAR(t.a, d.pad ? 1.0 : 2.39999, 1e-9);
        EXPECT_NEAR(t.d, d.pad ? 1.0 : 2.39999, 1e-9);
        m_views->closePopup(UpgradeBuildingPopUp::kClassName);
    }
    // Off the iPad the phone's layout (480 x 320 at the origin) is moved by (336, 224) before it is
    // scaled: its centre is the 1152 x 768 point scene's.
    ProgramSettings::setIsPadDevice(false);
    const Point centre = open()->view()->center();
    EXPECT_EQ(centre.x, 240 + 336);
    EXPECT_EQ(centre.y, 160 + 224);
}

// On a phone the popup, lifted to the 1152 x 768 point scene, keeps its buttons, its tiles' buttons
// and the rows in view inside the screen and under the finger.
TEST_F(UpgradeRows, OnAPhoneEveryControlIsInsideTheScreenAndReachable)
{
    ProgramSettings::setIsPadDevice(false);
    const Rect scene { 0, 0, 1152, 768 };
    // Root and popup layer both get the scene's size before the popup opens, so that the
    // conversions and hits below are measured against the phone's screen.
    m_root->setFrame(scene);
    m_views->popupLayer()->setFrame(scene);
    const struct {
        const char* name;
        std::vector<Value> rows;
    } cases[] = {
        { "one row, all in hand", { row("2", "0", "1603", false, "1") } },
        { "rows to buy and ask",
            { row("2", "4", "1601", false, "3"), row("2", "4", "1602", true, "3"), row("2", "0", "1603", false, "9"),
                row("2", "0", "1604", false, "2") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setRows(c.rows);
        auto shown = open();
        ASSERT_NE(shown, nullptr);
        // Lays the table out at once, so the cells and their buttons exist when the controls are
        // examined.
        shown->tableView->layoutIfNeeded();
        // Measured in the root's coordinates, after the shift and scale. The tolerance of 0.1
        // absorbs the scale being a little below 2.4: 480 x 2.39999 is 1151.995.
        const Rect lifted = shown->view()->convertRectTo(shown->view()->bounds(), m_root.get());
        EXPECT_NEAR(lifted.minX(), 0, 0.1);
        EXPECT_NEAR(lifted.maxX(), 1152, 0.1);
        EXPECT_NEAR(lifted.minY(), 0, 0.1);
        EXPECT_NEAR(lifted.maxY(), 768, 0.1);
        // The close and help buttons, the upgrade button, and a button of each tile in view.
        expectControlsReachable(*shown->view(), *m_root, 4);
        m_views->closePopup(UpgradeBuildingPopUp::kClassName);
    }
}

class UpgradeTiles : public UpgradeFixture { };

TEST_F(UpgradeTiles, ATileShowsHeldAndNeedAndOffersTheWaysToTheMissingUnits)
{
    // The bar is 60 wide when full and is capped there: 1 of 3 gives 20, 1 of 4 gives 15, 5 of 3
    // still 60. The cost is the units short times the gold price, so 1603 at 1 of 4 costs 3 x 2 =
    // 6 and 1604 at 0 of 2 costs 2 x 3 = 6.
    const struct {
        const char* material;
        bool silver;
        int held, need;
        const char* count;
        double fill;
        int cost;
        std::vector<std::string> controls;
    } cases[] = {
        { "1602", true, 1, 3, "1 / 3", 20, 2, { "buySilver", "buyGold" } },
        { "1601", false, 0, 2, "0 / 2", 0, 2, { "buyGold", "ask" } },
        { "1603", false, 5, 3, "5 / 3", 60, 0, { "complete" } },
        { "1603", false, 1, 4, "1 / 4", 15, 6, { "buyGold", "ask" } },
        { "1604", false, 0, 2, "0 / 2", 0, 6, { "ask" } }, // a crystal row: only the ask control
        { "1604", false, 5, 2, "5 / 2", 60, 0, { "ask" } }, // even with enough held
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " " + c.count);
        // The holdings go in before the tile is loaded, because the tile takes its count from the
        // inventory.
        setHoldings({ { c.material, c.held } });
        auto requirement = recordsOf<UpgradeRequirementVO>(
            Value::array({ row("2", "4", c.material, c.silver, std::to_string(c.need).c_str()) }))
                               .front();
        auto tile = std::make_shared<UpgradeRequirementTile>(m_views);
        ASSERT_TRUE(tile->initWithRequirement(requirement));
        tile->loadTileData();
        EXPECT_EQ(tile->countLabel->text(), c.count);
        EXPECT_EQ(tile->progressFill->frame().size.width, c.fill);
        EXPECT_EQ(tile->m_purchaseCost, c.cost);
        // A silver row offers silver and gold, another short row gold and asking, and a row in
        // hand just its completion mark.
        EXPECT_EQ(shownControls(*tile), c.controls);
        EXPECT_EQ(tile->is_TimeCrystal, std::string(c.material) == "1604");
        // With a single control to show, a crystal row stretches the ask button and its label.
        if (tile->is_TimeCrystal) {
            EXPECT_EQ(tile->m_askFriendsButton->frame().size.width, 120);
            EXPECT_EQ(tile->m_askFriendsLabel->frame().size.width, 114);
        } else if (c.held < c.need) {
            EXPECT_EQ(
                tile->buyGoldLabel->text(), std::string("buy ") + (std::string(c.material) == "1603" ? "2" : "1"));
        }
        // The silver label carries the price of one unit, 80 for 1602, and not that of the two
        // units it is short of.
        if (c.silver) {
            EXPECT_EQ(tile->buySilverLabel->text(), "buy 80");
        }
        EXPECT_EQ(streamed.back(), std::string("Buildings/mat_") + c.material + "/thumb.png");
    }
    // Off the iPad a crystal row's ask control is a little wider.
    ProgramSettings::setIsPadDevice(false);
    auto tile = std::make_shared<UpgradeRequirementTile>(m_views);
    // No holdings are set for this part and none are needed, since a crystal row shows the ask
    // control whether or not enough is held.
    ASSERT_TRUE(tile->initWithRequirement(
        recordsOf<UpgradeRequirementVO>(Value::array({ row("2", "0", "1604", false, "1") })).front()));
    tile->loadTileData();
    EXPECT_EQ(tile->m_askFriendsButton->frame().size.width, 123);
    EXPECT_EQ(tile->m_askFriendsLabel->frame().size.width, 119);
}

TEST_F(UpgradeTiles, TheInfoTileHidesTheMarksAboveTheStageAndShowsTheUpgradedPicture)
{
    // The flags tell whether the marks for levels 2 to 5 are hidden. Stage 1 hides the four of
    // them and each further stage uncovers one; stage 0 hides none, so it does not behave like a
    // stage below 1.
    const std::pair<int, std::vector<bool>> cases[] = { { 1, { true, true, true, true } },
        { 2, { false, true, true, true } }, { 3, { false, false, true, true } }, { 4, { false, false, false, true } },
        { 5, { false, false, false, false } }, { 0, { false, false, false, false } } };
    // One tile is used for all stages, and stage 1 after nothing, 5 after 4 and 0 after 5 show
    // that marks are set afresh on every update.
    UpgradeLevelInfoTile tile(m_views);
    ASSERT_TRUE(tile.init());
    for (const auto& [level, hidden] : cases) {
        SCOPED_TRACE(level);
        tile.updateData(game()->getDecorationWithDid(1201), level);
        const std::vector<bool> marks = { tile.progressLevel2->isHidden(), tile.progressLevel3->isHidden(),
            tile.progressLevel4->isHidden(), tile.progressLevel5->isHidden() };
        EXPECT_EQ(marks, hidden);
        // The picture is the upgraded one at every stage tested, even at 1.
        EXPECT_EQ(streamed.back(), "Buildings/bld_pavilion_upgraded/thumb.png");
    }
}

class UpgradeButtons : public UpgradeFixture { };

TEST_F(UpgradeButtons, EverythingInHandUpgradesForNothingAndAShortfallOnlyInstantly)
{
    setRows({ row("2", "4", "1602", true, "3"), row("2", "0", "1601", false, "2"), row("2", "0", "1604", false, "1") });
    // The second case is short of two 1602 at 1 gold, two 1601 at 1 and one 1604 at 3, which makes
    // 7. 1601 is not listed among its holdings and so counts as none held.
    const struct {
        std::vector<std::pair<const char*, int>> held;
        int amount;
        const char* button;
    } cases[] = { { { { "1602", 3 }, { "1601", 2 }, { "1604", 1 } }, 0, "upgrade" },
        { { { "1602", 1 }, { "1604", 0 } }, 2 * 1 + 2 * 1 + 1 * 3, "upgradeInstant" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        setHoldings(c.held);
        partner->reports.clear();
        auto shown = open();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->m_purchaseAmount, c.amount);
        // The amount decides which of the two buttons is visible; a cost of 0 shows the plain one
        // and hides the gold icon.
        const bool instant = c.amount != 0;
        EXPECT_EQ(shown->m_upgradeButton->isHidden(), instant);
        EXPECT_EQ(shown->m_upgradeInstantlyButton->isHidden(), !instant);
        EXPECT_EQ(shown->m_goldIconImageView->isHidden(), !instant);
        if (instant)
            EXPECT_EQ(shown->m_upgradeInstantlyLabel->text(), "upgradeInstant 7");
        else
            EXPECT_EQ(shown->m_upgradeButton->titleForState(ControlStateNormal), "upgrade");
        (instant ? shown->m_upgradeInstantlyButton : shown->m_upgradeButton)
            ->sendActionsForControlEvents(ControlEventTouchUpInside);
        auto upgrade = held(UpgradeStageAction::kClassName);
        ASSERT_NE(upgrade, nullptr);
        EXPECT_EQ(upgrade->actionId(), UpgradeBuildingPopUp::kUpgradeActionId);
        // The target is the current stage plus one, 1 + 1 = 2, and the numbers travel as text. The
        // charge is sent as "0" when nothing has to be bought.
        EXPECT_EQ(upgrade->actionParameter(),
            Value::dictionary({ { "mdid", "5" }, { "toStage", "2" }, { "money_charged", std::to_string(c.amount) } }));
        EXPECT_TRUE(overlay(UpgradeBuildingPopUp::kUpgradeOverlayTag));
        using Reports = std::vector<std::vector<std::string>>;
        // The partner hears of the upgrade only when gold is charged; the second value is that
        // amount. The report is made on sending, before the server has answered.
        const Reports reported = instant ? Reports { { "8", "7", "5", "1", "0" } } : Reports {};
        EXPECT_EQ(partner->reports, reported);
        // The failure takes the overlay away, so the player can use the popup again.
        EXPECT_TRUE(upgrade->fail(Value::dictionary()));
        EXPECT_FALSE(overlay(UpgradeBuildingPopUp::kUpgradeOverlayTag));
        EXPECT_NE(popup(), nullptr); // a failure leaves the popup open
        m_views->closePopup(UpgradeBuildingPopUp::kClassName);
    }
}

TEST_F(UpgradeButtons, TooLittleGoldOrSilverOpensTheShortagePopupAndSendsNothing)
{
    // Short of three 1602 and nine 1601 at 1 gold apiece, the instant upgrade costs 12.
    setRows({ row("2", "4", "1602", true, "3"), row("2", "0", "1601", false, "9") });
    setHoldings({ { "1602", 0 } });
    auto shown = open();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->m_purchaseAmount, 12);
    // Taken after the popup's own calls, so a later difference can come only from one of the three
    // presses.
    const std::size_t started = HeldAction::started().size();
    std::vector<int> shortages;
    // Notes the type of the shortage popup, or 0 if none is open, and closes it so that the next
    // press is judged by its own popup.
    const auto shortage = [&] {
        auto open = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(
            m_views->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName));
        shortages.push_back(open ? open->type() : 0);
        m_views->closePopup(NotEnoughGoldSilverPopUp::kClassName);
    };
    // Each attempt is just below its price: 11 gold for 12, then 0 gold for a unit at 1, then 79
    // silver for a unit at 80. The equal-to-price case is not reached here.
    user()->setRealCash(11);
    shown->upgradeInstantlyButtonPressed();
    shortage();
    user()->setRealCash(0);
    shown->tilesArray[0]->buyGoldButtonPressed();
    shortage();
    user()->setIngameCash(79);
    shown->tilesArray[0]->buySilverOrAskedButtonPressed();
    shortage();
    EXPECT_EQ(HeldAction::started().size(), started);
    EXPECT_EQ(shortages,
        (std::vector<int> { NotEnoughGoldSilverPopUp::kGoldType, NotEnoughGoldSilverPopUp::kGoldType,
            NotEnoughGoldSilverPopUp::kSilverType }));
    // The shortage popup is not among the recorded names, so this list stays empty unless some
    // other popup was opened.
    EXPECT_EQ(opened, std::vector<std::string> {});
}

TEST_F(UpgradeButtons, OneUnitIsBoughtUnderAnOverlayAndTheTilesFollow)
{
    setRows({ row("2", "4", "1602", true, "3") });
    // Silver and gold purchases differ in action id and kind, and the gold one also carries
    // consumeType and ybl. The third case repeats the silver purchase with a failing answer.
    const struct {
        bool gold;
        int id;
        Value parameters;
        bool succeed;
    } cases[] = {
        { false, 10099, Value::dictionary({ { "kind", "7" }, { "itemId", "1602" }, { "qty", "1" } }), true },
        { true, 10098,
            Value::dictionary(
                { { "kind", "8" }, { "itemId", "1602" }, { "qty", "1" }, { "consumeType", "3" }, { "ybl", "1" } }),
            true },
        { false, 10099, Value::dictionary({ { "kind", "7" }, { "itemId", "1602" }, { "qty", "1" } }), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each round begins with 1 of 3 held, as a successful purchase leaves 2.
        setHoldings({ { "1602", 1 } });
        auto shown = open();
        ASSERT_NE(shown, nullptr);
        auto tile = shown->tilesArray[0];
        (c.gold ? tile->buyGoldButton : tile->buySilverButton)->sendActionsForControlEvents(ControlEventTouchUpInside);
        auto buy = held(HOGShopBuyItemDataAction::kClassName);
        ASSERT_NE(buy, nullptr);
        EXPECT_EQ(buy->actionId(), c.id);
        EXPECT_EQ(buy->actionParameter(), c.parameters);
        EXPECT_TRUE(overlay(UpgradeRequirementTile::kPurchaseOverlayTag));
        if (c.succeed) {
            // A held action does not touch the inventory, so the test does it before reporting
            // success; the tiles read their counts from there.
            setHoldings({ { "1602", 2 } }); // what the shop action applied from the reply
            buy->success(Value::dictionary());
            advance(0.01);
            // The tile is read from the array again, not through `tile`, so the check holds
            // whether or not the refresh put a new one there. With 2 of 3 held one unit remains to
            // be bought, hence the amount of 1.
            EXPECT_EQ(shown->tilesArray[0]->m_materialAvailableCount, 2);
            EXPECT_EQ(shown->m_purchaseAmount, 1);
        } else {
            EXPECT_TRUE(buy->fail(Value::dictionary()));
            // A failed purchase leaves the very same tile object in place, so nothing was rebuilt.
            EXPECT_EQ(shown->tilesArray[0], tile);
        }
        EXPECT_FALSE(overlay(UpgradeRequirementTile::kPurchaseOverlayTag));
        m_views->closePopup(UpgradeBuildingPopUp::kClassName);
    }
}

class UpgradeReply : public UpgradeFixture {
protected:
    Value upgradeReply(int stage) const
    {
        // The stage is a number and the other three values are text, so reading the record has to
        // cope with both.
        return Value::dictionary({ { "dataVO",
            Value::dictionary(
                { { "to_stage", stage }, { "reputation", "38" }, { "max_energy", "27" }, { "real_cash", "93" } }) } });
    }
};

TEST_F(UpgradeReply, TheAnswerUpdatesThePlayerAndTheBuildingAndCongratulatesTwoSecondsLater)
{
    setRows({ row("2", "4", "1602", true, "3") });
    setResult("2", "5", "2");
    setHoldings({ { "1602", 3 } });
    auto shown = open();
    ASSERT_NE(shown, nullptr);
    shown->upgradeButtonPressed();
    posted.clear();
    sounds.clear(); // the popup's own opening sound
    // The popup knew an experience of 50; raising it by hand while the call is open stands for
    // what the reply's progress data does in the game.
    user()->setXp(70); // the reply's progress record raised the experience by 20
    held(UpgradeStageAction::kClassName)->success(upgradeReply(2));

    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(user()->reputation(), 38);
    EXPECT_EQ(user()->maxEnergy(), 27);
    EXPECT_EQ(user()->realCash(), 93);
    EXPECT_EQ(building->cur_stage, 2);
    EXPECT_EQ(sounds, (std::vector<std::string> { "FinishBuilding" }));
    const auto& awards = m_views->awardEffectQueue().entries();
    ASSERT_EQ(awards.size(), 2u);
    const struct {
        int delay;
        double x, z;
        const char* text;
        int effect, icon;
    } expected[] = { { 0, 3, 6, "+8", 1, 5 }, { 1, 4, 4, "+20", 0, 4 } };
    // The texts are differences in the player's values: 38 - 30 gives "+8" and 70 - 50 gives
    // "+20". The 2 and 5 from setResult do not appear. The building stands at (4, 6); the first
    // award is one to the left of it in x, the second two less in z and one second later.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(awards[i]->timeOfCallback, expected[i].delay);
        EXPECT_EQ(awards[i]->position.x, expected[i].x);
        EXPECT_EQ(awards[i]->position.y, expected[i].z);
        EXPECT_EQ(awards[i]->message, expected[i].text);
        EXPECT_EQ(awards[i]->type, expected[i].effect);
        EXPECT_EQ(awards[i]->typeIcon, expected[i].icon);
    }
    EXPECT_TRUE(posted.empty()); // stage 2 of 4: neither the last nor the one before it
    EXPECT_TRUE(preloaded.empty());
    // 1.9 s is just short of the two-second wait and the further 0.2 s goes past it. In between
    // the overlay remains although the popup has already closed.
    advance(1.9);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(overlay(UpgradeBuildingPopUp::kUpgradeOverlayTag));
    advance(0.2);
    ASSERT_EQ(opened.size(), 1u);
    // The panel logs its name followed by its parameters, so the name is tested as a prefix and
    // the two keys anywhere after it.
    EXPECT_EQ(opened[0].rfind("LevelUpgradePopup ", 0), 0u);
    EXPECT_NE(opened[0].find("upgradedDecoration"), std::string::npos);
    EXPECT_NE(opened[0].find("upgradedMuseumDecoration"), std::string::npos);
    EXPECT_FALSE(overlay(UpgradeBuildingPopUp::kUpgradeOverlayTag));
}

// A reply that leaves a field out leaves that value as it is: no maximum energy of 0 (which stops
// the regeneration), no building back at stage 0.
TEST_F(UpgradeReply, AFieldTheReplyLeavesOutKeepsItsValue)
{
    const char* const fields[] = { "to_stage", "reputation", "max_energy", "real_cash" };
    for (const char* missing : fields) {
        SCOPED_TRACE(missing);
        // The previous round changed these values, so they are set back to ones that differ from
        // the reply: 1, 30, 25 and 90 against 2, 38, 27 and 93.
        building->cur_stage = 1;
        user()->setReputation(30);
        user()->setMaxEnergy(25);
        user()->setRealCash(90);
        setRows({ row("2", "4", "1602", true, "3") });
        setResult("2", "5", "2");
        setHoldings({ { "1602", 3 } });
        auto shown = open();
        ASSERT_NE(shown, nullptr);
        shown->upgradeButtonPressed();
        Value data = upgradeReply(2)["dataVO"].deepCopy();
        // One field is taken out per round, so the other three have to arrive unchanged beside the
        // gap.
        data.remove(missing);
        held(UpgradeStageAction::kClassName)->success(Value::dictionary({ { "dataVO", data } }));
        // As a std::string the name is compared by content; two plain character pointers would be
        // compared by address.
        const std::string gone = missing;
        EXPECT_EQ(building->cur_stage, gone == "to_stage" ? 1 : 2);
        EXPECT_EQ(user()->reputation(), gone == "reputation" ? 30 : 38);
        EXPECT_EQ(user()->maxEnergy(), gone == "max_energy" ? 25 : 27);
        EXPECT_EQ(user()->realCash(), gone == "real_cash" ? 90 : 93);
        advance(3); // the congratulation opens (recorded) and the overlay goes
        m_views->closePopup("LevelUpgradePopup");
    }
}

TEST_F(UpgradeReply, TheStageDecidesTheGardensFollowUps)
{
    auto rules = game()->gameRules;
    // The answer brings the stage after `from`. 3 to 4 of 4 is the last and swaps the building's
    // art; 2 to 3 of 4 loads that art ahead. The crystal cases go from 0 to 1 of 3, neither last
    // nor next to last, so the crystal rule alone decides, and it needs the chapters enabled.
    const struct {
        const char* name;
        const char* stages;
        int from;
        bool crystal, chapters;
        std::vector<std::string> posted;
        bool preloads;
    } cases[] = {
        { "the last stage", "4", 3, false, false, { "updateUpgradedBuilding" }, false },
        { "one below the last", "4", 2, false, false, {}, true },
        { "a crystal building finished, chapters on", "3", 0, true, true, { "updateTimeCrystalConstruction" }, false },
        { "a crystal building finished, chapters off", "3", 0, true, false, {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rules->m_TC_chapters_enabled = c.chapters;
        building->cur_stage = c.from;
        auto shown = open(definition("1201", "7", "1", 2, "2", c.stages, c.crystal));
        ASSERT_NE(shown, nullptr);
        // Sending directly goes past the buttons and their checks, as this test sets no rows and
        // is concerned with the answer.
        shown->sendUpgradeStage();
        // Opening the popup has posted its own notifications, and they would otherwise count as
        // follow-ups.
        posted.clear();
        preloaded.clear();
        held(UpgradeStageAction::kClassName)->success(upgradeReply(c.from + 1));
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(
            preloaded, c.preloads ? std::vector<std::string> { "bld_pavilion_upgraded" } : std::vector<std::string> {});
        // Lets the delayed congratulation of this round run out before the next popup is opened.
        advance(2.1);
    }
}

TEST_F(UpgradeReply, AnAnswerWithoutItsRecordChangesNothingAndCongratulatesNobody)
{
    building->cur_stage = 3; // an answer at the last stage would also swap the art
    auto shown = open();
    ASSERT_NE(shown, nullptr);
    shown->sendUpgradeStage();
    posted.clear();
    sounds.clear();
    held(UpgradeStageAction::kClassName)->success(Value::dictionary({ { "dataVO", Value() } }));
    // The popup and the overlay go although the answer was empty, so the player is not left
    // waiting behind them.
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(overlay(UpgradeBuildingPopUp::kUpgradeOverlayTag));
    EXPECT_EQ(building->cur_stage, 3);
    EXPECT_EQ(user()->reputation(), 30);
    EXPECT_EQ(user()->realCash(), 100);
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(m_views->awardEffectQueue().entries().empty());
    EXPECT_TRUE(posted.empty());
    // Well past the two-second delay, so a congratulation that had been scheduled would have been
    // recorded by now.
    advance(3);
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace tessaly::test
