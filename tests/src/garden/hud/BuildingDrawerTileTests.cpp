// The drawer's tiles: what each definition and player show, the flip, and the purchase start with
// the expansion bought at once.

#include "DrawerFixture.h"

#include "garden/world/CompleteWonderPopUp.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/vo/UpgradeResultVO.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "ui/Animation.h"
#include "ui/Layer.h"

#include <numbers>

namespace tessaly::test {

// Adds to the drawer fixture the three questions these tests keep asking of a tile: whether a buy
// button shows, whether the star turns, and what a press does.
class DrawerTile : public DrawerFixture {
protected:
    // Asks either face's button without flipping the tile first, so one loaded tile answers for
    // front and back.
    static bool buyShown(const BuildingDrawerTile& t, bool front)
    {
        return shown(front ? t.fTileBuyButton : t.bTileBuyButton);
    }
    // True only for the full animation: stored under this key, 10 seconds a turn, endless, and a
    // by-value of one whole turn. A star without an animation gives a null pointer, which the cast
    // passes on, so the answer is false.
    static bool starTurning(const BuildingDrawerTile& t)
    {
        auto turn = t.fTileStarView->layer().animationForKey("rotationAnimation");
        auto basic = std::dynamic_pointer_cast<const BasicAnimation>(turn);
        // The order matters: the pointer and then byValue are tested before they are read. The
        // angle is compared with a tolerance because 2 pi is not exact in a double.
        return basic && basic->duration == 10.0 && basic->repeatCount == LayerAnimation::infinity && basic->byValue
            && std::abs(std::get<double>(*basic->byValue) - 2 * std::numbers::pi) < 1e-9;
    }
    // Presses a tile's buy button and lets the deferred half run.
    void press(BuildingDrawerTile& t)
    {
        // The touch puts the tagged overlay up at once and leaves the rest for later. By 0.1
        // seconds the deferred half must have run and taken the overlay down, so callers check
        // popups, notifications and shop calls only after this returns.
        t.buyButtonTouched();
        EXPECT_TRUE(overlayWithTag(1227351));
        advance(0.1);
        EXPECT_FALSE(overlayWithTag(1227351));
    }
};

TEST_F(DrawerTile, PricesShowInTheirCurrencyAndGoldAndFreePiecesGetTheStar)
{
    // One flag serves both currency icons: the coin must show exactly when the gold icon does not.
    struct Case {
        int silver, gold;
        bool coin;
        const char* cost;
        bool star;
    };
    // The two silver prices check one and two thousands separators, 1500 as "1,500" and 1234567 as
    // "1,234,567". The gold price of 25 is the one that expects a turning star.
    for (const Case& c : { Case { 1500, 0, true, "1,500", false }, Case { 0, 25, false, "25", true },
             Case { 1234567, 0, true, "1,234,567", false } }) {
        SCOPED_TRACE(c.cost);
        auto t = tile({ .did = 1201, .kind = 7, .silver = c.silver, .gold = c.gold });
        EXPECT_EQ(shown(t->fTileCoinIcon), c.coin);
        EXPECT_EQ(shown(t->fTileGoldIcon), !c.coin);
        EXPECT_EQ(t->fTileCostText->text(), c.cost);
        EXPECT_EQ(shown(t->fTileStarView), c.star);
        EXPECT_EQ(starTurning(*t), c.star);
        EXPECT_TRUE(buyShown(*t, true));
        EXPECT_EQ(t->fTileBuyButton->titleForState(ControlStateNormal), tileText(1));
    }
}

TEST_F(DrawerTile, LocksHideTheBuyButtonsAndSayWhy)
{
    // The 5 is the unlockLevel of the first two cases. The fixture's player is at level 4, one
    // short of it.
    const std::string levelLock = drawerText(13) + " 5";
    // An empty frontLock means the front's lock view must be hidden. An empty backLock only skips
    // the check of the back's text.
    struct Case {
        const char* name;
        Def def;
        std::function<void()> setUp;
        bool front, back;
        std::string frontLock, backLock;
    };
    // Front and back can disagree. With the cheat on, both buy buttons return and the front lock
    // goes, yet the back still reads the level text; the next wonder behaves the same way with
    // text 14. A placed wonder loses its buttons, while a stored one keeps them.
    const std::vector<Case> cases = {
        { "level 4 of 5", { .did = 1201, .kind = 7, .unlockLevel = 5 }, [] {}, false, false, levelLock, levelLock },
        { "level 4 of 5, cheat", { .did = 1201, .kind = 7, .unlockLevel = 5 },
            [this] { game()->unlockBuildingsCheat = true; }, true, true, "", levelLock },
        { "level 4 of 4", { .did = 1201, .kind = 7, .unlockLevel = 4 }, [] {}, true, true, "", "" },
        { "wonder not owned", { .did = 1301, .kind = 2, .silver = 0, .gold = 50 }, [] {}, false, false, drawerText(14),
            drawerText(14) },
        { "wonder stored", { .did = 1301, .kind = 2, .silver = 0, .gold = 50 },
            [this] { user()->setUserInventory({ piece(1301, 0, 1) }); }, true, true, "", "" },
        { "wonder placed", { .did = 1301, .kind = 2, .silver = 0, .gold = 50 },
            [this] { user()->setMuseumDecorationsArray({ piece(1301, 1, 1) }); }, false, false, tileText(5), "" },
        { "next wonder", { .did = 1301, .kind = 2, .silver = 0, .gold = 50 },
            [this] { game()->wonderToUnlock = "piece_1301"; }, true, true, "", drawerText(14) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one game and one player, so the cheat, the next wonder and the pieces
        // are cleared each time. Otherwise the cheat of the second case would still be on for the
        // later ones.
        game()->unlockBuildingsCheat = false;
        game()->wonderToUnlock.reset();
        clearPieces();
        // The definition is known to the game before setUp places or stores a piece of it. The
        // later tile() call defines the same did again, with equal values, and loads only after
        // setUp has run.
        define(c.def);
        c.setUp();
        auto t = tile(c.def);
        EXPECT_EQ(buyShown(*t, true), c.front);
        EXPECT_EQ(buyShown(*t, false), c.back);
        EXPECT_EQ(shown(t->fTileWonderLockView), !c.frontLock.empty());
        if (!c.frontLock.empty()) {
            EXPECT_EQ(t->fTileWonderLockText->text(), c.frontLock);
        }
        if (!c.backLock.empty()) {
            EXPECT_EQ(t->bTileWonderLockText->text(), c.backLock);
        }
    }
    // A stored wonder's buttons read key 3 and its back tells it is stored.
    clearPieces();
    // Being stored changes the button's caption as well as the lock, which the table above does
    // not look at.
    user()->setUserInventory({ piece(1301, 0, 1) });
    auto stored = tile({ .did = 1301, .kind = 2, .silver = 0, .gold = 50 });
    EXPECT_EQ(stored->fTileBuyButton->titleForState(ControlStateNormal), tileText(3));
    EXPECT_EQ(stored->bTileDesText->text(), tileText(4));
}

TEST_F(DrawerTile, AnExpansionShowsItsSizeAndItsNeighbourLock)
{
    struct Case {
        int neighbours;
        bool locked;
    };
    // Six neighbours are required. With 4 the tile is locked and two are missing; with exactly 6
    // it is open, so the limit itself counts as enough.
    for (const Case& c : { Case { 4, true }, Case { 6, false } }) {
        drawerHost->neighbours = c.neighbours;
        auto t = tile({ .did = 1502, .kind = 4, .silver = 12000, .width = 10, .height = 10, .neighbours = 6 });
        // The two faces write the size differently: a capital X after the title on the front, a
        // small x alone on the back.
        EXPECT_EQ(t->fTileTitle->text(), tileText(7) + " 10X10");
        EXPECT_EQ(t->bTileGridText->text(), "10x10");
        EXPECT_TRUE(shown(t->bTileGridText));
        EXPECT_FALSE(shown(t->bTileRepText));
        EXPECT_FALSE(shown(t->fTileThumbnail));
        EXPECT_FALSE(shown(t->fTileXpText));
        EXPECT_EQ(shown(t->fTileLockView), c.locked);
        if (c.locked) {
            // The text is filled with the number still missing, 6 - 4 = 2, not with the number
            // required.
            EXPECT_EQ(t->fTileLockText->text(), CompleteWonderPopUp::fill(tileText(11), { "2" }));
        }
        // The neighbour lock leaves both buy buttons in place, unlike the level lock. The
        // requirement is enforced when the purchase starts, where a popup answers the press.
        EXPECT_TRUE(buyShown(*t, true));
        EXPECT_TRUE(buyShown(*t, false));
    }
}

TEST_F(DrawerTile, AStoredPieceAtItsLastStageShowsItsUpgradedPictureAndReputation)
{
    // The only upgrade result in the game: kind 7, subkind 1, level 3. The piece below has the
    // same kind, subkind and last stage, so a bonus can come from this result alone.
    auto result = std::make_shared<UpgradeResultVO>();
    result->kind = "7";
    result->subkind = "1";
    result->level = "3";
    result->reputation = "4";
    game()->updateUpgradeResults({ result });
    // define() returns the record it stored, so sub_kind lands on the one the loop reads back from
    // definitions. Calling tile() here instead would put a new record without a sub_kind in its
    // place.
    define({ .did = 1202, .kind = 7, .width = 2, .height = 2, .upgradable = 3 })->sub_kind = "1";
    struct Case {
        int stage;
        std::string key;
        int reputation;
    };
    // At stage 3 of 3 the base reputation of 10 grows by 16 and the label reads "+26". At stages 2
    // and 0 it stays "+10" with the plain picture.
    for (const Case& c : { Case { 3, "Buildings/piece_1202_upgraded/thumb.png", 10 + 4 * 4 },
             Case { 2, "Buildings/piece_1202/thumb.png", 10 }, Case { 0, "Buildings/piece_1202/thumb.png", 10 } }) {
        auto t = BuildingDrawerTile::initWithDecorationInfo(definitions[1202], m_views, drawerHost);
        // The stage has to be set before the load, which picks the picture and reputation from it.
        // That is why the tile is built by hand and not by tile(), which loads at once.
        t->m_currentLevel = c.stage;
        t->loadTileData();
        EXPECT_EQ(t->thumbnailKey(), c.key);
        EXPECT_EQ(t->bTileRepText->text(), "+" + std::to_string(c.reputation)) << c.stage;
    }
}

TEST_F(DrawerTile, ASecondLoadKeepsTheTextsAndRestartsTheStar)
{
    auto t = tile({ .did = 1010, .kind = 8, .silver = 0, .gold = 5 });
    // The test spoils four things before loading again. The disabled buttons and the stopped star
    // must be restored, while the altered cost must survive, which shows that a second load does
    // not write the texts anew.
    t->fTileBuyButton->setUserInteractionEnabled(false);
    t->bTileBuyButton->setUserInteractionEnabled(false);
    t->fTileCostText->setText("changed");
    t->fTileStarView->layer().removeAllAnimations();
    t->loadTileData();
    EXPECT_EQ(t->fTileCostText->text(), "changed");
    EXPECT_TRUE(t->fTileBuyButton->isUserInteractionEnabled());
    EXPECT_TRUE(t->bTileBuyButton->isUserInteractionEnabled());
    EXPECT_TRUE(starTurning(*t));
}

TEST_F(DrawerTile, AFlipTurnsTheCardAndAnExpansionHidesItsDescriptionOnTheBack)
{
    // Kind 7 stands for the ordinary tile and kind 4 for the expansion, with dids 1507 and 1504.
    for (int kind : { 7, 4 }) {
        SCOPED_TRACE(kind);
        auto t = tile({ .did = 1500 + kind, .kind = kind, .width = 9, .height = 9 });
        // The same tile is flipped twice, so the second step starts from the back that the first
        // one left showing and turns the other way.
        for (auto [transition, backShown] : { std::pair { ViewAnimationTransition::FlipFromRight, true },
                 std::pair { ViewAnimationTransition::FlipFromLeft, false } }) {
            t->flipTile();
            auto active = t->view()->layer().activeTransition();
            ASSERT_TRUE(active);
            EXPECT_EQ(active->kind, transition);
            // The faces are already swapped while the transition is still active; nothing here
            // waits for its end.
            EXPECT_EQ(shown(t->pTileBackView), backShown);
            EXPECT_EQ(shown(t->pTileFrontView), !backShown);
            // Only an expansion with its back showing hides the description. Flipping to the front
            // has to bring it back.
            EXPECT_EQ(shown(t->bTileDesText), !(backShown && kind == 4));
            // 0.49 seconds in, the turn is still active, and at 0.51 it is over, which pins its
            // length to about half a second.
            advance(0.49);
            EXPECT_TRUE(t->view()->layer().activeTransition());
            advance(0.02);
            EXPECT_FALSE(t->view()->layer().activeTransition());
        }
    }
}

TEST_F(DrawerTile, ThePurchaseStartChecksInOrderAndHandsOn)
{
    // Expected results default to none, so a case names only what should happen. The check is
    // handed the popup's data or the notification's info, whichever the case produces, and does
    // nothing by default.
    struct Case {
        const char* name;
        Def def;
        int silver = 5000, gold = 50, neighbours = 0;
        bool inventory = false;
        bool tutorial = false;
        std::string popup {}; // or
        int shortage = 0; // the currency type of the shortage popup opened, or
        std::vector<std::string> notifications {};
        std::function<void(const Value&)> check = [](const Value&) {};
    };
    // Prices sit next to their limits: 999 silver against 1000 is short, 1000 is enough, 24 gold
    // against 25 is short. The neighbour case also lacks silver, 5000 of 12000, yet expects no
    // shortage popup, so neighbours are checked before prices. Both wonders cost 900 gold with
    // none in hand and still go on to create mode.
    const std::vector<Case> cases = {
        { .name = "inventory use",
            .def = { .did = 1201, .kind = 7, .upgradable = 3 },
            .inventory = true,
            .notifications = { "inventoryModeInitiated" },
            .check = [](const Value& info) { EXPECT_EQ(info["cur_stage"].asString(), "2"); } },
        { .name = "stored wonder",
            .def = { .did = 1301, .kind = 2, .silver = 0, .gold = 900 },
            .gold = 0,
            .inventory = true,
            .notifications = { "createModeInitiated" } },
        { .name = "too few neighbours",
            .def = { .did = 1502, .kind = 4, .silver = 12000, .width = 9, .height = 9, .neighbours = 6 },
            .neighbours = 4,
            .popup = "AddMoreNeighborPopUp",
            .check =
                [](const Value& data) {
                    EXPECT_EQ(data["headerText"].asString(), BasePanel::panelText(1, "AddMoreNeighborPopUp"));
                    EXPECT_EQ(data["descriptionText"].asString(), BasePanel::panelText(2, "AddMoreNeighborPopUp"));
                    EXPECT_EQ(data["placeImageRight"].asString(), "0");
                } },
        { .name = "silver short",
            .def = { .did = 1201, .kind = 7, .silver = 1000 },
            .silver = 999,
            .shortage = NotEnoughGoldSilverPopUp::kSilverType },
        { .name = "silver exact",
            .def = { .did = 1201, .kind = 7, .silver = 1000 },
            .silver = 1000,
            .notifications = { "createModeInitiated" } },
        { .name = "gold short",
            .def = { .did = 1010, .kind = 8, .silver = 0, .gold = 25 },
            .gold = 24,
            .shortage = NotEnoughGoldSilverPopUp::kGoldType },
        { .name = "both, gold short",
            .def = { .did = 1011, .kind = 8, .silver = 100, .gold = 25 },
            .gold = 0,
            .shortage = NotEnoughGoldSilverPopUp::kGoldType },
        { .name = "wonder skips the prices",
            .def = { .did = 1301, .kind = 2, .silver = 0, .gold = 900 },
            .gold = 0,
            .notifications = { "createModeInitiated" } },
        { .name = "tutorial statue",
            .def = { .did = 1105, .kind = 1 },
            .tutorial = true,
            .notifications = { "TutorialStepNotification", "createModeInitiated" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The logs run on from case to case, so they are emptied before anything is counted.
        popups.clear();
        posted.clear();
        user()->setIngameCash(c.silver);
        user()->setRealCash(c.gold);
        drawerHost->neighbours = c.neighbours;
        drawerHost->tutorial = c.tutorial;
        auto definition = define(c.def);
        // The tutorial case needs this name in place of "piece_1105", and it is set before the
        // tile sees the record.
        if (c.tutorial)
            definition->name = "egyptian_standing_anubis";
        auto t = BuildingDrawerTile::initWithDecorationInfo(definition, m_views, drawerHost);
        // Index and stage are given distinct values so they can be recognised later: 3 comes back
        // as the drawer's last visited row, and stage 2 as the text "2" in cur_stage.
        t->tileIndex = 3;
        t->m_currentLevel = 2;
        t->loadTileData();
        // Dressing comes after the load and turns the same tile into an inventory one, whose press
        // uses the stored piece.
        if (c.inventory)
            t->dressForInventory(drawerText(12), "x1");
        press(*t);
        EXPECT_EQ(bottom()->lastRowVisitedAtBuildDrawer, 3);
        // No shop call may start in any of these cases, not even where create mode begins.
        EXPECT_TRUE(HeldAction::started().empty());
        // This stops the test on a wrong count, because the next lines read popups[0].
        ASSERT_EQ(popups.size(), c.popup.empty() ? 0u : 1u);
        if (!c.popup.empty()) {
            EXPECT_EQ(popups[0].name, c.popup);
            c.check(popups[0].data);
        }
        // The shortage popup is not one of the logged panels, so it is looked up among the open
        // popups. None open counts as type 0, the default in Case.
        auto shortage = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(
            m_views->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName));
        EXPECT_EQ(shortage ? shortage->type() : 0, c.shortage);
        // Closed here so that the next case cannot find this one's popup and take it for its own.
        m_views->closePopup(NotEnoughGoldSilverPopUp::kClassName);
        EXPECT_EQ(postedNames(), c.notifications);
        for (const auto& p : posted) {
            if (p.name == "TutorialStepNotification") {
                EXPECT_EQ(p.info["TutorialStep"].asInt(), 21);
                continue;
            }
            // The notification must come from the very record the tile was built with, and carry
            // it, not an equal copy. The tutorial step is skipped above because its info has
            // another shape.
            EXPECT_EQ(p.sender, definition.get());
            EXPECT_EQ(p.info["object"].recordAs<DecorationVO>(), definition);
            c.check(p.info);
        }
    }
}

// Starts from an 8 x 8 garden with enough neighbours and gold for the 9 x 9 expansion, and holds
// the shop call so that each test decides the reply.
class ExpansionPurchase : public DrawerTile {
protected:
    ExpansionPurchase()
    {
        // 1500 is the size already owned and is not for sale. Of the other two the strip lists
        // only the next one: 1501 now, and 1502 once the garden is 9 x 9.
        define({ .did = 1500, .kind = 4, .width = 8, .height = 8, .inShop = "0" });
        define({ .did = 1501, .kind = 4, .silver = 0, .gold = 30, .width = 9, .height = 9, .neighbours = 6 });
        define({ .did = 1502, .kind = 4, .silver = 12000, .width = 10, .height = 10, .neighbours = 6 });
        drawerHost->neighbours = 6;
        drawerHost->grid = { 8, 8 };
        user()->setMuseumDecorationsArray({ piece(1500, 1, 1) });
        // Opened only after the definitions, grid and placed piece are set, so that row 0 is the 9
        // x 9 expansion.
        drawer = openDrawer(32);
        buying = drawer->tileAtRow(0);
    }
    // Presses buy and returns the call left waiting. It expects exactly one started call, so a
    // test that buys again must clear the started list first. Both buttons must be off while the
    // reply is out, which prevents a second purchase.
    std::shared_ptr<HeldAction> start()
    {
        EXPECT_NE(buying, nullptr);
        drawerHost->calls.clear();
        press(*buying);
        EXPECT_FALSE(buying->fTileBuyButton->isUserInteractionEnabled());
        EXPECT_FALSE(buying->bTileBuyButton->isUserInteractionEnabled());
        EXPECT_EQ(HeldAction::started().size(), 1u);
        return HeldAction::started().empty() ? nullptr : HeldAction::started().back();
    }
    // A piece as the reply carries it: a typed object around the record, not a dictionary of
    // fields.
    static Value placedRecord(int mdid, int did)
    {
        auto record = std::make_shared<MuseumDecorationVO>();
        record->mdid = mdid;
        record->did = Value(std::to_string(did));
        return Value::object("MuseumDecorationVO", {}, record);
    }
    bool buttonsBack() const
    {
        return buying->fTileBuyButton->isUserInteractionEnabled() && buying->bTileBuyButton->isUserInteractionEnabled();
    }
    std::shared_ptr<BuildingDrawerController> drawer;
    // Kept from before the purchase, so its buttons can still be checked after the strip has moved
    // on to another expansion.
    std::shared_ptr<BuildingDrawerTile> buying;
};

TEST_F(ExpansionPurchase, ItIsBoughtAtOnceAndTheGardenGrows)
{
    auto held = start();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->actionId(), 1000);
    EXPECT_EQ(held->name, "HOGShopBuyItemDataAction");
    // Both sides are compared as descriptions, so a mismatch prints the whole lists. The 1501 in
    // second place is the did being bought.
    EXPECT_EQ(HOGShopBuyItemDataAction::argumentsFor(held->actionParameter()).describe(),
        Value::array({ "1", "1501", "1", "0", "0", "store", "" }).describe());
    EXPECT_EQ(held->actionParameter()["consumeType"].asString(), "6");
    EXPECT_EQ(held->actionParameter()["ybl"].asString(), "30");
    // Before the reply there is only the sound: the garden must not be rebuilt on the press alone.
    EXPECT_EQ(drawerHost->calls, std::vector<std::string> { "sound BuySell" });
    drawerHost->calls.clear();
    held->success(Value::dictionary(
        { { "dataVO", Value::dictionary({ { "md_vos", Value::array({ placedRecord(77, 1501) }) } }) } }));
    // One piece was placed at the start and the reply adds one. Its mdid of 77 shows that the
    // reply's own record was added.
    ASSERT_EQ(user()->museumDecorations()->size(), 2u);
    EXPECT_EQ(user()->museumDecorations()->back()->mdid, 77);
    // The rebuild gets both pieces and the new size. The recording host then reports 9 x 9 as its
    // grid.
    EXPECT_EQ(drawerHost->calls, std::vector<std::string> { "build 2 pieces at 9x9" });
    EXPECT_TRUE(buttonsBack());
    ASSERT_EQ(popups.size(), 1u);
    const Value& popup = popups[0].data;
    EXPECT_EQ(popups[0].name, "GenericPopUp");
    EXPECT_EQ(popup["style"].asInt(), 0);
    EXPECT_EQ(popup["title"].asString(), tileText(10));
    EXPECT_EQ(popup["local_image"].asString(), "img_expand.png");
    EXPECT_EQ(popup["messageright"].asString(), CompleteWonderPopUp::fill(tileText(8), { "9", "9" }));
    EXPECT_EQ(popup["button1Text"].asString(), tileText(9));
    // The test never reloads the drawer, so the purchase itself must have refreshed the strip.
    EXPECT_EQ(dids(*drawer), std::vector<int> { 1502 });
}

TEST_F(ExpansionPurchase, AFailureOrAReplyWithoutTheRecordGivesTheButtonsBackAndChangesNothing)
{
    auto failed = start();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->fail(Value::dictionary({ { "errorVO", Value::dictionary({ { "action", "notify" } }) } })));
    EXPECT_TRUE(buttonsBack());
    // start() expects a single started call, so the failed one is dropped before the next press.
    HeldAction::started().clear();
    // Three ways for a successful reply to lack the record: an empty list, a null dataVO and no
    // reply value at all.
    for (const Value& reply :
        { Value::dictionary({ { "dataVO", Value::dictionary({ { "md_vos", Value::array() } }) } }),
            Value::dictionary({ { "dataVO", Value() } }), Value() }) {
        SCOPED_TRACE(reply.describe());
        auto empty = start();
        ASSERT_TRUE(empty);
        empty->success(reply);
        HeldAction::started().clear();
        EXPECT_TRUE(buttonsBack());
        EXPECT_EQ(user()->museumDecorations()->size(), 1u);
        EXPECT_TRUE(popups.empty());
        EXPECT_EQ(drawerHost->calls, std::vector<std::string> { "sound BuySell" });
        // The strip still offers 1501, so the same tile can be pressed again in the next round.
        EXPECT_EQ(dids(*drawer), std::vector<int> { 1501 });
    }
}

} // namespace tessaly::test
