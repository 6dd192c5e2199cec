/*
 * Checks what accepting, storing and selling do in the mode manager, up to the held call and on to
 * its answer. Purchases and sales wait: the garden layer is inactivated, and the preview or
 * building stays until the server replies. Ordinary layout changes show at once and go out as a
 * layout call, whereas a wonder from the inventory appears only with its answer. Tests post the
 * notifications of the edit buttons, then read the call, the action's parameters and the machine's
 * state.
 */
#include "ConfirmFixture.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "shell/SharedNames.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

constexpr const char* kBuy = "shop.buyItems";
constexpr const char* kSell = "shop.sellItem";
constexpr const char* kAcceptDecorate = "museum.decorate";

// The buy action as the game runs it, keeping the parameters it was given.
class ParameterKeepingBuy : public HOGShopBuyItemDataAction {
public:
    void execute() override
    {
        // Kept before the base class runs, so the parameters are on record whatever the purchase
        // then does with them.
        given().push_back(m_actionParameter);
        HOGShopBuyItemDataAction::execute();
    }
    // Shared by the whole class, because the registry creates the action and a test never gets
    // hold of the instance. It outlives a single test, so the fixture's constructor has to clear
    // it.
    static std::vector<Value>& given()
    {
        static std::vector<Value> list;
        return list;
    }
};

class PlacementAcceptTests : public ConfirmFixture {
protected:
    PlacementAcceptTests()
    {
        ParameterKeepingBuy::given().clear();
        // Registered under the buy action's own class name, so a purchase asked for by that name
        // runs the version that keeps its parameters.
        m_actions->registerAction<ParameterKeepingBuy>(HOGShopBuyItemDataAction::kClassName);
        // The prices separate the purchase paths: the lantern costs 150 in ingame cash, the cherry
        // has a real cash price of 5, and the wonder has kind "2" and a 3 x 3 footprint.
        lantern = define("1001", "8");
        lantern->ingame_cash_cost = "150";
        lantern->xp = "5";
        cherry = define("1010", "8");
        cherry->ingame_cash_cost = "0";
        cherry->real_cash_cost = "5";
        wonder = define("1301", "2", 3, 3);
        wonder->real_cash_cost = "50";
        bench = define("1008", "8", 2, 1);
    }

    std::shared_ptr<DecorationVO> lantern, cherry, wonder, bench;
};

// Compares two views of a purchase: the parameters given to the action and the arguments that
// reach the gateway. Kind, item, quantity and cell appear in both; consumeType and ybl stay in the
// parameters and are not sent.
TEST_F(PlacementAcceptTests, AcceptInCreateModeBuysWithTheArgumentsOfTheKind)
{
    // Removes the price altogether, so this case covers an absent value and not a zero.
    lantern->real_cash_cost.reset();
    struct Case {
        const char* name;
        std::shared_ptr<DecorationVO> definition;
        Value sent;
        Value parameters;
    };
    const Case cases[] = {
        { "no gold price: no ybl", lantern, Value::array({ "1", "1001", "1", "3", "4", "store", "" }),
            Value::dictionary({ { "kind", "1" }, { "itemId", "1001" }, { "qty", "1" }, { "loc_x", "3" },
                { "loc_y", "4" }, { "consumeType", "6" } }) },
        { "gold price: ybl", cherry, Value::array({ "1", "1010", "1", "3", "4", "store", "" }),
            Value::dictionary({ { "kind", "1" }, { "itemId", "1010" }, { "qty", "1" }, { "loc_x", "3" },
                { "loc_y", "4" }, { "consumeType", "6" }, { "ybl", "5" } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCreate(c.definition, 3, 4);
        // Entering create mode may post layer changes of its own; from here the list holds just
        // what accepting causes.
        layerPosts.clear();
        post(ModeManager::kPlaceOK);
        auto call = heldCall(kBuy);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->arguments(), c.sent);
        ASSERT_FALSE(ParameterKeepingBuy::given().empty());
        EXPECT_EQ(ParameterKeepingBuy::given().back(), c.parameters);
        EXPECT_EQ(layerPosts, (std::vector<std::string> { "inactivateIsoLayer" }));
        EXPECT_NE(machine->fakeBuilding(), nullptr) << "the preview waits for the answer";
        EXPECT_TRUE(editHost->has("sound PlaceObject"));
        // The purchase is never answered, so the preview would otherwise still be up when the next
        // case starts.
        post(ModeManager::kPlaceCancel);
    }
}

// Walks the choice made for a wonder: a stored one is placed with a layout call, otherwise it is
// bought if the build is a developer's and the wonder is the one to unlock, and failing that
// nothing is sent. The unlock is compared with the definition's name, "piece_1301", which define()
// forms from the did.
TEST_F(PlacementAcceptTests, AWonderComesFromTheInventoryOrIsBoughtOnlyAsTheDevelopersWonderToUnlock)
{
    struct Case {
        const char* name;
        bool stored;
        bool developer;
        const char* unlock;
        std::size_t decorates;
        std::size_t buys;
    };
    const Case cases[] = {
        { "stored: placed with a layout call", true, false, nullptr, 1, 0 },
        { "to unlock in a developer build: bought", false, true, "piece_1301", 0, 1 },
        { "to unlock in a player's build: nothing", false, false, "piece_1301", 0, 0 },
        { "neither: nothing", false, true, "other", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player()->setUserInventory(
            c.stored ? UserModel::DecorationList { piece(40, "1301", -1, -1) } : UserModel::DecorationList {});
        placement.developer = c.developer;
        game()->wonderToUnlock = c.unlock ? std::optional<std::string>(c.unlock) : std::nullopt;
        // Calls from earlier cases are still held, so each case counts only what it adds. In the
        // second case, for example, the layout call of the first is still there and the difference
        // must be 0.
        const std::size_t decorates = heldCount(kAcceptDecorate);
        const std::size_t buys = heldCount(kBuy);
        startCreate(wonder, 2, 2);
        post(ModeManager::kPlaceOK);
        EXPECT_EQ(heldCount(kAcceptDecorate) - decorates, c.decorates);
        EXPECT_EQ(heldCount(kBuy) - buys, c.buys);
        if (c.decorates) {
            EXPECT_EQ(machine->activeServiceCall(), ModeManager::kServiceCallWonderFromInventory);
            EXPECT_EQ(sentBatch(heldCall(kAcceptDecorate))["repositioned"].at(0)["mdid"], Value("40"));
        }
        if (c.buys) {
            EXPECT_EQ(ParameterKeepingBuy::given().back(),
                Value::dictionary(
                    { { "kind", "1" }, { "itemId", "1301" }, { "qty", "1" }, { "loc_x", "2" }, { "loc_y", "2" } }))
                << "a wonder's purchase has no analytics keys";
        }
        // Holds even where nothing was sent: accepting does not take down a wonder's preview, so
        // it is cancelled by hand.
        EXPECT_NE(machine->fakeBuilding(), nullptr);
        post(ModeManager::kPlaceCancel);
    }
}

// A wonder out of the inventory is not built when accepted but when its layout call succeeds. Only
// then does it leave the inventory, the preview disappear and the machine return to edit mode.
TEST_F(PlacementAcceptTests, AStoredWondersLayoutAnswerPlacesIt)
{
    player()->setUserInventory({ piece(40, "1301", -1, -1) });
    startCreate(wonder, 2, 2);
    post(ModeManager::kPlaceOK);
    // Drops what accepting posted, so the sequence checked at the end belongs to the answer alone.
    layerPosts.clear();
    answer(heldCall(kAcceptDecorate), { { "dataVO", Value::dictionary() } });
    ASSERT_NE(buildingOf(40), nullptr);
    EXPECT_EQ(buildingOf(40)->gridX(), 2);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeEdit);
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupEdit);
    EXPECT_TRUE(player()->getInventoryDataWithDid(Value("1301")).empty());
    EXPECT_EQ(layerPosts, (std::vector<std::string> { "activateIsoLayer", "inactivateIsoLayer", "activateIsoLayer" }));
}

// Three lanterns are stored and only mdid 21 has stage 1. A preview at stage 1 therefore takes 21,
// though it is second in the list; a preview at stage 3 matches none and takes the last, 22.
TEST_F(PlacementAcceptTests, InventoryPlacementTakesTheSameStageElseTheLast)
{
    struct Case {
        const char* name;
        int previewStage;
        int placedMdid;
    };
    for (const Case& c : { Case { "same stage", 1, 21 }, Case { "no such stage: the last", 3, 22 } }) {
        SCOPED_TRACE(c.name);
        auto first = piece(20, "1001", -1, -1);
        auto second = piece(21, "1001", -1, -1);
        second->cur_stage = 1;
        auto third = piece(22, "1001", -1, -1);
        player()->setUserInventory({ first, second, third });
        post(names::kInventoryModeInitiated,
            Value::dictionary({ { ModeManager::kObjectKey, ModeManager::objectValue(lantern) },
                { ModeManager::kCurStageKey, Value::integer(c.previewStage) } }));
        ASSERT_NE(machine->fakeBuilding(), nullptr);
        // Written on the preview's own record as well, since that is the stage the case is about
        // when the placement is accepted.
        ModeManager::recordOf(machine->fakeBuilding())->cur_stage = c.previewStage;
        world->moveFakeBuilding(machine->fakeBuilding(), 6, 7);
        post(ModeManager::kPlaceOK);
        // No answer has been given yet: unlike a wonder, an ordinary piece stands in the garden as
        // soon as it is accepted.
        ASSERT_NE(buildingOf(c.placedMdid), nullptr);
        EXPECT_EQ(buildingOf(c.placedMdid)->gridX(), 6);
        EXPECT_EQ(player()->getInventoryDataWithDid(Value("1001")).size(), 2u);
        EXPECT_EQ(machine->activeServiceCall(), ModeManager::kServiceCallFromInventory);
        EXPECT_EQ(
            sentBatch(heldCall(kAcceptDecorate))["repositioned"].at(0)["mdid"], Value(std::to_string(c.placedMdid)));
        EXPECT_EQ(machine->currentMode(), IModeManager::kModeEdit);
        EXPECT_EQ(machine->fakeBuilding(), nullptr);
        // Clears the world and the placed list so that the next case finds no building from this
        // one; the inventory is set anew at the top of the loop.
        world->removeAllBuilding();
        usePlaced({});
    }
}

// With no piece to place, accepting sends nothing and simply ends the placement. The preview goes
// and edit mode returns without a popup, so the player is not left with a lantern that cannot be
// put down.
TEST_F(PlacementAcceptTests, InventoryPlacementWithNothingStoredReturnsToEditMode)
{
    player()->setUserInventory({});
    post(names::kInventoryModeInitiated,
        Value::dictionary({ { ModeManager::kObjectKey, ModeManager::objectValue(lantern) } }));
    const std::size_t before = heldCount(kAcceptDecorate);
    post(ModeManager::kPlaceOK);
    EXPECT_EQ(heldCount(kAcceptDecorate), before);
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeEdit);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupNone);
}

// Follows a move from the preview back to the building it stands for. The original controller is
// kept and takes over the preview's cell and rotation, the record follows, and the batch is sent
// with the same values.
TEST_F(PlacementAcceptTests, AcceptInEditModeMovesAndFlipsTheBuildingAndSendsTheLayout)
{
    auto record = piece(30, "1008", 1, 1);
    usePlaced({ record });
    BuildingController* building = world->createBuilding(bench, record, nullptr, 1);
    select(building);
    post(ModeManager::kEditFlip);
    ASSERT_NE(machine->fakeBuilding(), nullptr);
    world->moveFakeBuilding(machine->fakeBuilding(), 5, 6);
    // Read before accepting, because accepting removes the preview that holds it.
    const int rotation = machine->fakeBuilding()->rotation();
    post(ModeManager::kPlaceOK);

    EXPECT_EQ(building->gridX(), 5);
    EXPECT_EQ(building->gridZ(), 6);
    EXPECT_EQ(building->rotation(), rotation);
    EXPECT_EQ(record->b_rotation, rotation);
    EXPECT_EQ(machine->activeServiceCall(), ModeManager::kServiceCallMove);
    EXPECT_EQ(machine->selectedBuildingIndex(), -1);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeEdit);
    const Value sent = sentBatch(heldCall(kAcceptDecorate));
    EXPECT_EQ(sent["repositioned"].at(0)["loc_x"], Value("5"));
    EXPECT_EQ(sent["repositioned"].at(0)["b_rotation"], Value(std::to_string(rotation)));
    EXPECT_TRUE(layerPosts.empty()) << "a layout call does not block the garden";
}

// Storing does not wait for the server: the building, its controller in the game loop and the
// selection go at once, and the piece is already in the inventory while the removal call is still
// held.
TEST_F(PlacementAcceptTests, StoringDestroysTheBuildingAndSendsItsRemoval)
{
    auto record = piece(31, "1001", 2, 2);
    usePlaced({ record });
    auto play = std::make_shared<FakeEditPlay>();
    play->tapToFinish = true;
    BuildingController* building = world->createBuilding(lantern, record, play, 1);
    // Makes sure the controller was in the loop to begin with; otherwise the count of 0 further
    // down would prove nothing.
    ASSERT_EQ(std::count(gameView.queue.begin(), gameView.queue.end(), play), 1);
    select(building);
    machine->setVisiblePopup(IModeManager::kPopupEdit);
    post(ModeManager::kEditInventory);

    EXPECT_EQ(buildingOf(31), nullptr);
    EXPECT_EQ(std::count(gameView.queue.begin(), gameView.queue.end(), play), 0) << "its controller left the loop";
    EXPECT_EQ(machine->realBuilding(), nullptr);
    EXPECT_EQ(machine->selectedBuildingIndex(), -1);
    EXPECT_EQ(std::count(play->calls.begin(), play->calls.end(), "hideTapToFinish"), 1);
    EXPECT_FALSE(play->upgradeTooltip);
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupEdit);
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeEdit);
    EXPECT_EQ(machine->activeServiceCall(), ModeManager::kServiceCallToInventory);
    EXPECT_EQ(player()->getInventoryDataWithDid(Value("1001")).size(), 1u);
    EXPECT_EQ(sentBatch(heldCall(kAcceptDecorate))["removed"].at(0)["mdid"], Value("31"));
    EXPECT_TRUE(editHost->has("sound ItemStorage"));
}

// The sale is the opposite of storing: it blocks the garden layer while the call is out, and the
// answer is what removes the building and the placed record.
TEST_F(PlacementAcceptTests, SellingSendsTheSaleAndItsAnswerRemovesTheBuilding)
{
    auto record = piece(32, "1001", 2, 2);
    usePlaced({ record });
    BuildingController* building = world->createBuilding(lantern, record, std::make_shared<FakeEditPlay>(), 1);
    select(building);
    post(ModeManager::kEditSell);
    auto call = heldCall(kSell);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->arguments(), Value::array({ "1", "32" }));
    EXPECT_EQ(layerPosts, (std::vector<std::string> { "inactivateIsoLayer" }));
    answer(call, { { "dataVO", typed("ShopVO", { { "ingame_cash", 5030 } }) } });
    EXPECT_EQ(buildingOf(32), nullptr);
    EXPECT_TRUE(player()->museumDecorations()->empty());
    EXPECT_EQ(machine->realBuilding(), nullptr);
    EXPECT_TRUE(placement.has("reputationGain"));
    // The builder forgets a sold piece entirely, where a stored one would keep an entry marked as
    // not placed. No layout remains to which it could be restored.
    EXPECT_FALSE(builder->confirmedLayout(32).has_value());
}

TEST_F(PlacementAcceptTests, AFailedBuyOrSaleChangesNothingAndLetsTheGatewayReport)
{
    auto record = piece(33, "1001", 2, 2);
    usePlaced({ record });
    BuildingController* building = world->createBuilding(lantern, record, nullptr, 1);
    select(building);
    post(ModeManager::kEditSell);
    layerPosts.clear();
    answerError(heldCall(kSell), 402, "notify");
    // The very same controller is expected, still selected. A refused sale changed nothing
    // beforehand, so there is nothing to roll back and no rebuild, unlike a refused layout call.
    EXPECT_EQ(buildingOf(33), building);
    EXPECT_EQ(machine->realBuilding(), building);
    EXPECT_EQ(layerPosts, (std::vector<std::string> { "activateIsoLayer" }));

    machine->setRealBuilding(nullptr);
    startCreate(lantern, 6, 6);
    post(ModeManager::kPlaceOK);
    // Counted just before the second failure, because the refused sale may already have added a
    // popup.
    const std::size_t popups = m_popups->popups().size();
    answerError(heldCall(kBuy), 402, "notify");
    EXPECT_NE(machine->fakeBuilding(), nullptr) << "the preview stays for another try";
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeCreate);
    // The one building is the unsold lantern; the preview that is still up does not count among
    // the world's buildings.
    EXPECT_EQ(world->buildingControllers().size(), 1u);
    EXPECT_GT(m_popups->popups().size(), popups) << "the gateway's default handling";
}

} // namespace
} // namespace tessaly::test
