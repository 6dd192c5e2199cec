/*
 * Checks what follows when the server answers a held purchase or layout call: which awards are
 * shown, what is added to the world, whether another preview is offered and which mode the machine
 * ends in. Purchases go through buy(), which opens create mode, confirms the placement and then
 * answers the pending call; the effects are read back from placement.log, the machine and the
 * world. Cases in a table share one fixture, so each pass has to clear the log and take its
 * buildings away before the next, while the balances from one answer carry over.
 */
#include "ConfirmFixture.h"
#include "server/modelInterface/IWorldBuildings.h"
#include "server/modelInterface/ModelServices.h"
#include "server/vo/GameRulesVO.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

constexpr const char* kReplyBuy = "shop.buyItems";
constexpr const char* kReplyDecorate = "museum.decorate";

// Reports the same single construction whatever the world holds, so the instant finish test sees
// one in progress without model data behind it.
class OneConstruction final : public IWorldBuildings {
public:
    std::vector<Construction> buildingConstructions() const override { return { { 0, "7", 600 } }; }
};

class PlacementReplyTests : public ConfirmFixture {
protected:
    PlacementReplyTests()
    {
        // The rules object must exist before a test body writes to it, as the instant finish test
        // does through gameRules.
        game()->setTheGameRules(std::make_shared<GameRulesVO>());
        // A first purchase is paid from these balances. 1000 silver covers the dearest silver
        // price used here, the site at 1000, to the last coin.
        player()->setIngameCash(1000);
        player()->setRealCash(40);
    }

    // Prices and experience are text, and "0" means there is none: "150", "0", "0" shows one
    // silver award and nothing else.
    std::shared_ptr<DecorationVO> priced(
        const char* did, const char* silver, const char* gold, const char* xp, int width = 1, const char* kind = "8")
    {
        auto d = define(did, kind, width, 1);
        d->ingame_cash_cost = silver;
        d->real_cash_cost = gold;
        d->xp = xp;
        return d;
    }

    // Buys the definition at (x, z); the server answers with the new piece and the balances.
    void buy(const std::shared_ptr<DecorationVO>& definition, int x, int z, int silverLeft, int goldLeft, int mdid = 70)
    {
        // The order matters: confirming the preview issues the call that heldCall() then finds.
        // The balances in the answer are the totals left, not the amounts spent, and the record
        // repeats the definition's did and the chosen cell as text.
        startCreate(definition, x, z);
        post(ModeManager::kPlaceOK);
        answer(heldCall(kReplyBuy),
            { { "dataVO",
                typed("ShopVO",
                    { { "ingame_cash", silverLeft }, { "real_cash", goldLeft },
                        { "md_vos",
                            Value::array({ typed("MuseumDecorationVO",
                                { { "mdid", mdid }, { "did", *definition->did }, { "loc_x", std::to_string(x) },
                                    { "loc_y", std::to_string(z) }, { "b_rotation", "0" } }) }) } }) } });
    }

    // Keeps the award lines in the order they were shown, so that others such as reputationGain do
    // not disturb the comparison. rfind at position 0 is a prefix test.
    std::vector<std::string> awards() const
    {
        std::vector<std::string> out;
        for (const auto& line : placement.log)
            if (line.rfind("award", 0) == 0)
                out.push_back(line);
        return out;
    }
};

// With both prices set only the silver one is shown; gold appears when silver is "0". The
// experience follows as a second award with a delay of 2, and an experience of "0" adds no line.
TEST_F(PlacementReplyTests, ABuyShowsOnePriceThenTheExperienceAndPlacesTheNextPreviewBeside)
{
    struct Case {
        const char* name;
        const char* silver;
        const char* gold;
        const char* xp;
        std::vector<std::string> awards;
    };
    const Case cases[] = {
        { "both prices: silver only", "150", "5", "7", { "award 0 4 0 1 1 -150", "award 1 2 2 0 4 +7" } },
        { "gold only", "0", "5", "7", { "award 0 4 0 1 2 -5", "award 1 2 2 0 4 +7" } },
        { "no experience", "150", "0", "0", { "award 0 4 0 1 1 -150" } },
    };
    int mdid = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placement.log.clear();
        // The definition id and the piece id rise together, 2070 with 70 and then 2071 with 71, so
        // a pass cannot find the building of an earlier one.
        auto definition = priced(std::to_string(2000 + mdid).c_str(), c.silver, c.gold, c.xp, 2);
        // The 900 silver and 30 gold left pay for another copy in each case; with less, create
        // mode would end and the checks on the next preview would fail.
        buy(definition, 3, 4, 900, 30, mdid);
        EXPECT_EQ(awards(), c.awards);
        ASSERT_NE(buildingOf(mdid), nullptr);
        EXPECT_EQ(machine->realBuilding(), buildingOf(mdid));
        ASSERT_NE(machine->fakeBuilding(), nullptr) << "create mode goes on";
        EXPECT_EQ(machine->fakeBuilding()->gridX(), 5) << "beside: x plus the width";
        EXPECT_EQ(machine->fakeBuilding()->gridZ(), 4);
        EXPECT_EQ(machine->fakeBuilding()->rotation(), 0);
        EXPECT_EQ(machine->currentMode(), IModeManager::kModeCreate);
        EXPECT_TRUE(placement.has("reputationGain"));
        EXPECT_EQ(*builder->confirmedLayout(mdid), (IsoManager::Layout { true, 3, 4, 0 }));
        // The next pass buys at the same cell, so both the preview and the building placed here
        // have to go first.
        post(ModeManager::kPlaceCancel);
        world->removeAllBuilding();
        ++mdid;
    }
}

// A next copy the balances left cannot pay for is not offered, and no shortage popup opens that
// the player did not ask for: create mode just ends.
TEST_F(PlacementReplyTests, TheNextPurchaseBeyondTheBalanceEndsCreateModeWithoutAPopup)
{
    struct Case {
        const char* name;
        const char* silver;
        const char* gold;
        int silverLeft;
        int goldLeft;
        bool offeredAgain;
    };
    // The price is compared with the balance after the purchase: 150 left against 150 is enough,
    // 149 is not. The order of the cases counts too, as the second purchase is paid from the 150
    // silver the first one left.
    const Case cases[] = {
        { "silver spent to the last coin is still enough", "150", "0", 150, 40, true },
        { "silver short by one", "150", "0", 149, 40, false },
        { "gold short", "0", "5", 1000, 4, false },
    };
    int mdid = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placement.log.clear();
        placement.popupData = Value();
        std::vector<std::string> cancels;
        // The observer writes into cancels by reference, so the token is declared after the vector
        // and is destroyed before it at the end of each pass.
        auto token = center.observe(
            ModeManager::kPlaceCancel, nullptr, [&](const Notification&) { cancels.push_back("placeCancel"); });
        buy(priced(std::to_string(3000 + mdid).c_str(), c.silver, c.gold, "1"), 2, 2, c.silverLeft, c.goldLeft, mdid);
        ASSERT_NE(buildingOf(mdid), nullptr) << "the building bought stays";
        EXPECT_FALSE(placement.has("popup NotEnoughGoldSilverPopUp"));
        if (c.offeredAgain) {
            EXPECT_NE(machine->fakeBuilding(), nullptr);
            post(ModeManager::kPlaceCancel);
        } else {
            // The test posts no cancel on this branch, so the single notification comes from the
            // machine ending create mode by itself.
            EXPECT_EQ(cancels.size(), 1u);
            EXPECT_EQ(machine->fakeBuilding(), nullptr);
            EXPECT_EQ(machine->currentMode(), IModeManager::kModeEdit);
        }
        world->removeAllBuilding();
        ++mdid;
    }
}

// An empty md_vos list gives nothing to place. The preview stays in create mode and no price is
// shown, although the answer carries a new silver balance, 1000 - 150 = 850.
TEST_F(PlacementReplyTests, ABuyAnswerWithoutAPlacementRecordPlacesNothingAndKeepsThePreview)
{
    auto definition = priced("1001", "150", "0", "5");
    startCreate(definition, 2, 2);
    post(ModeManager::kPlaceOK);
    answer(heldCall(kReplyBuy),
        { { "dataVO", typed("ShopVO", { { "ingame_cash", 850 }, { "md_vos", Value::array() } }) } });
    EXPECT_TRUE(world->buildingControllers().empty());
    EXPECT_NE(machine->fakeBuilding(), nullptr);
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeCreate);
    EXPECT_TRUE(awards().empty());
}

TEST_F(PlacementReplyTests, TheInstantFinishRuleDecidesWhatFollowsAPurchase)
{
    auto site = priced("1201", "1000", "0", "0", 1, "7");
    site->reputation = "10";
    auto path = priced("1401", "20", "0", "0", 1, "6");
    struct Case {
        const char* name;
        const char* mode;
        std::shared_ptr<DecorationVO> definition;
        std::vector<std::string> expected;
    };
    // In the first case 22 equals the 12 reputation the player holds plus the 10 of one site. The
    // two "always" cases differ only in the definition, so it is the kind of piece bought that
    // decides whether the popup opens.
    const Case cases[] = {
        { "normal: the scene coordinator checks with the pending reputation", "normal", site,
            { "unlockCheck 12 22 1" } },
        { "always, a building that takes time: complete all constructions", "always", site,
            { "popup CompleteAllConstructionPopup" } },
        { "always, a path finishes at once: nothing", "always", path, {} },
        { "gold: nothing", "gold", site, {} },
    };
    player()->setReputation(12);
    game()->m_instantFinishTimePerUnit = 60;
    ModelServices services = ModelServices::current();
    services.world = std::make_shared<OneConstruction>();
    m_serverSession->objects().modelServices = services; // the model fixture's session ends with them
    // Another building under construction counts towards the pending reputation; a wonder not.
    auto building = std::make_shared<FakeEditPlay>();
    building->state = IEditGamePlay::kUnderConstruction;
    // This building stands at (6, 6), away from the purchases at (1, 1), and stays for all the
    // passes because the loop removes only the piece it bought.
    world->createBuilding(site, piece(98, "1201", 6, 6), building, 1);
    int mdid = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->gameRules->instantFinishPopupMode = c.mode;
        editHost->log.clear();
        // 5000 silver left covers another site at 1000, so no shortage popup can slip in among the
        // popup lines collected below.
        placement.log.clear();
        // The bought building is under construction (its controller says so).
        buy(c.definition, 1, 1, 5000, 40, mdid);
        std::vector<std::string> seen;
        for (const auto& line : placement.log)
            if (line.rfind("unlockCheck", 0) == 0 || line.rfind("popup", 0) == 0)
                seen.push_back(line);
        EXPECT_EQ(seen, c.expected);
        post(ModeManager::kPlaceCancel);
        world->removeBuilding(buildingOf(mdid)).reset();
        ++mdid;
    }
}

// The wonder costs 50 gold while the player holds 40, and the answer leaves 0, yet no shortage
// opens. Starting from an empty placed list makes the final size of 1 count just the wonder
// bought.
TEST_F(PlacementReplyTests, ABoughtWonderIsPlacedAndEditModeTakesOver)
{
    placement.developer = true;
    auto wonder = priced("1301", "0", "50", "200", 3, "2");
    game()->wonderToUnlock = "piece_1301";
    usePlaced({});
    buy(wonder, 2, 3, 1000, 0, 77);
    ASSERT_NE(buildingOf(77), nullptr);
    EXPECT_EQ(machine->fakeBuilding(), nullptr) << "no next preview for a wonder";
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeEdit);
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupEdit);
    EXPECT_FALSE(placement.has("popup NotEnoughGoldSilverPopUp")) << "no shortage for a wonder";
    ASSERT_TRUE(player()->museumDecorations().has_value());
    EXPECT_EQ(player()->museumDecorations()->size(), 1u);
}

// The gain is refreshed only when the answered call is a store and a building is selected; a move
// with a selection leaves it alone.
TEST_F(PlacementReplyTests, LayoutAnswersRefreshTheGainOnlyAfterAStoreWithASelection)
{
    auto lantern = priced("1001", "150", "0", "5");
    auto record = piece(60, "1001", 1, 1);
    usePlaced({ record });
    BuildingController* building = world->createBuilding(lantern, record, nullptr, 1);
    struct Case {
        const char* name;
        int serviceCall;
        bool selected;
        bool refreshed;
    };
    for (const Case& c : { Case { "store, selection", ModeManager::kServiceCallToInventory, true, true },
             Case { "store, no selection", ModeManager::kServiceCallToInventory, false, false },
             Case { "move, selection", ModeManager::kServiceCallMove, true, false } }) {
        SCOPED_TRACE(c.name);
        placement.log.clear();
        builder->handleRepositionObject(record);
        builder->callMuseumDecorate(machine);
        // The service call and the selection are set after the request goes out and before it is
        // answered, so the answer is handled with the values of this case.
        machine->setActiveServiceCall(c.serviceCall);
        machine->setRealBuilding(c.selected ? building : nullptr);
        answer(heldCall(kReplyDecorate), { { "dataVO", Value::dictionary() } });
        EXPECT_EQ(placement.has("reputationGain"), c.refreshed);
    }
}

} // namespace
} // namespace tessaly::test
