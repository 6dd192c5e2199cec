/*
 * Checks the newspaper's strip of featured scenes and decorations, from the items in the newspaper
 * manager to a finished or failed purchase. A test puts items into the manager, builds a strip
 * that turns them into rows ordered by priority, and works on the cards through tileAt(). A
 * purchase compares the price with the player's purse, then sends the shop call under an overlay,
 * and the test plays the server by answering it. Items must be in the manager before the strip is
 * built, since the rows are taken from there.
 */
#include "DailyBonusFixture.h"

#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/texts/UITextManager.h"
#include "server/vo/MissionVO.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "store/FeatureItemsController.h"
#include "store/FeatureTile.h"
#include "store/FeaturedItemVO.h"
#include "store/StoreRegistration.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessaly::test {
namespace {

// Supplies the featured items, the strip and a readable form of its rows. Type "1" stands for a
// scene and type "2" for a decoration throughout these tests.
class FeaturedItemsTests : public DailyBonusFixture {
protected:
    FeaturedItemsTests() { registerStoreActions(*m_actions); }

    // A featured item in the manager, as its load keeps it.
    static void feature(const char* type, const char* id, int priority, Value definition)
    {
        // Items are filed by type and then by id, so a second item with the same pair replaces the
        // first.
        auto item = std::make_shared<FeaturedItemVO>();
        item->priority = priority;
        item->itemType = type;
        item->itemID = id;
        item->itemDefinition = std::move(definition);
        NewsPaperManager::sharedInstance()->featuredItemsDict()[type][id] = item;
    }
    static Value lanternScene(const char* mid = "104", const char* cost = "15")
    {
        // A scene has a single price, unlock_cost, in gold. It is text, as are the decoration's
        // prices below, so the card must convert it before comparing it with the purse.
        return Value::dictionary({ { "mid", mid }, { "name", "mission_lantern_street" }, { "unlock_cost", cost },
            { "reputation", 0 }, { "scene", Value::dictionary({ { "name", "lantern_street" } }) } });
    }
    static Value goldDecoration(const char* did = "1101", const char* gold = "12", const char* silver = "0")
    {
        // Gold and silver prices stand side by side; "0" means that this currency is not asked
        // for.
        return Value::dictionary({ { "did", did }, { "name", "deco_golden_lantern" }, { "real_cash_cost", gold },
            { "ingame_cash_cost", silver }, { "xp", "40" }, { "build_time", "3600" }, { "reputation", "9" },
            { "image_path", "deco_golden_lantern" }, { "kind", "8" } });
    }

    std::shared_ptr<FeatureItemsController> strip()
    {
        auto controller
            = std::make_shared<FeatureItemsController>(NewsPaperStripContext { {}, nullptr, true, m_views });
        EXPECT_NE(controller->view(), nullptr);
        return controller;
    }
    std::vector<std::string> rowNames(const FeatureItemsController& controller) const
    {
        std::vector<std::string> names;
        // A row carries either a mission or a decoration. The mission is tested first, and a row
        // without one is taken to have its decoration.
        for (const auto& row : controller.rows())
            names.push_back(row.mission ? row.mission->mid.value_or("") : row.decoration->did.value_or(""));
        return names;
    }
};

TEST_F(FeaturedItemsTests, RowsFollowThePrioritiesAndAStripWithoutItemsIsEmpty)
{
    EXPECT_TRUE(strip()->rows().empty());
    // Added out of order and across both types, so neither insertion order nor grouping by type
    // could produce the expected 104, 1102, 1101.
    feature("2", "1101", 3, goldDecoration("1101"));
    feature("1", "104", 1, lanternScene("104"));
    feature("2", "1102", 2, goldDecoration("1102"));
    auto controller = strip();
    EXPECT_EQ(rowNames(*controller), (std::vector<std::string> { "104", "1102", "1101" }));
    EXPECT_EQ(controller->strip()->tableView()->numberOfRowsInSection(0), 3);
    // Cards are filled on the next turn of the run loop, after the table laid them out.
    controller->strip()->tableView()->layoutIfNeeded();
    ASSERT_TRUE(controller->rows()[0].tile);
    // The layout creates the card but does not fill it, so an unfilled card is a normal state
    // until the run loop has turned once.
    EXPECT_FALSE(controller->rows()[0].tile->dataLoaded());
    advance(0.01);
    EXPECT_TRUE(controller->rows()[0].tile->dataLoaded());
}

// The cards stand whole in the strip's band on every device: neither their titles nor their buy
// buttons are cut at its edges.
TEST_F(FeaturedItemsTests, TheCardsStandWholeInTheBand)
{
    feature("2", "1101", 1, goldDecoration("1101"));
    feature("1", "104", 2, lanternScene("104"));
    for (bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        // Built directly because strip() is fixed to the pad layout, and this test needs both.
        auto controller = std::make_shared<FeatureItemsController>(NewsPaperStripContext { {}, nullptr, pad, m_views });
        View& band = *controller->view();
        controller->strip()->tableView()->layoutIfNeeded();
        for (std::size_t row = 0; row < 2; ++row) {
            auto tile = controller->tileAt(row);
            ASSERT_TRUE(tile && tile->pTileFrontView);
            // The card's own bounds are converted into the band's coordinates, as the table and
            // its cells lie in between. Half a point of tolerance on either side absorbs rounding.
            const Rect card = tile->pTileFrontView->convertRectTo(tile->pTileFrontView->bounds(), &band);
            EXPECT_GE(card.minY(), -0.5) << "row " << row;
            EXPECT_LE(card.maxY(), band.bounds().height() + 0.5) << "row " << row;
        }
    }
}

TEST_F(FeaturedItemsTests, CardsShowTheirFrontAndBackTextsUnderATurningStar)
{
    // A gold price of four digits, to show the grouping: "1250" is displayed as "1,250".
    feature("2", "1101", 1, goldDecoration("1101", "1250"));
    feature("1", "104", 2, lanternScene("104", "15"));
    auto controller = strip();
    // No layout or turn of the run loop happens in this test, yet the texts are checked at once: a
    // card obtained through tileAt() is already filled.
    auto decoration = controller->tileAt(0);
    auto scene = controller->tileAt(1);
    ASSERT_TRUE(decoration && scene);

    EXPECT_FALSE(decoration->pTileFrontView->isHidden());
    EXPECT_TRUE(decoration->pTileBackView->isHidden());
    EXPECT_EQ(decoration->fTileTitle->text(),
        UITextManager::getDecorationTextByKey("deco_golden_lantern.title").value_or("deco_golden_lantern"));
    EXPECT_EQ(decoration->fTileXpText->text(), "40");
    EXPECT_EQ(decoration->fTileCostText->text(), "1,250");
    // Both faces say "buy" and "unlock" in the edition's words.
    EXPECT_EQ(decoration->fTileBuyButtonLabel->text(), "FeatureTile.a1");
    EXPECT_FALSE(decoration->fTileGoldIcon->isHidden());
    EXPECT_EQ(decoration->bTileRepText->text(), "+9");
    EXPECT_EQ(decoration->bTileBuyButtonLabel->text(), "FeatureTile.a1");

    EXPECT_EQ(scene->fTileTitle->text(),
        UITextManager::getMissionTextByKey("mission_lantern_street.title").value_or("mission_lantern_street"));
    // A scene's definition has neither experience nor build time, so those fields are hidden
    // instead of showing an empty or zero value.
    EXPECT_TRUE(scene->fTileXpText->isHidden());
    EXPECT_TRUE(scene->fTileClockText->isHidden());
    EXPECT_EQ(scene->fTileCostText->text(), "15");
    EXPECT_EQ(scene->fTileBuyButtonLabel->text(), "FeatureTile.a2");
    // The card has separate thumbnails for scenes and decorations, and exactly one may show, or
    // the two pictures would overlap.
    EXPECT_FALSE(scene->fTileSceneThumbnail->isHidden());
    EXPECT_TRUE(scene->fTileThumbnail->isHidden());
    EXPECT_TRUE(scene->bTileRepText->isHidden());
    EXPECT_EQ(scene->bTileBuyButtonLabel->text(), "FeatureTile.a2");

    // The star turns a full circle every 10 s, without end.
    EXPECT_FALSE(decoration->fTileStarView->isHidden());
    ASSERT_TRUE(decoration->animation());
    EXPECT_EQ(decoration->animationKey(), "rotationAnimation");
    auto turn = std::dynamic_pointer_cast<BasicAnimation>(decoration->animation());
    ASSERT_TRUE(turn);
    EXPECT_DOUBLE_EQ(turn->duration, 10.0);
    // Both the optional and its type are checked before the value is read, since std::get throws
    // on another type. The turn is a relative amount of 2 * pi, one full circle, so each
    // repetition ends where it began.
    ASSERT_TRUE(turn->byValue && std::holds_alternative<double>(*turn->byValue));
    EXPECT_DOUBLE_EQ(std::get<double>(*turn->byValue), 2 * std::numbers::pi);
    EXPECT_TRUE(std::isinf(turn->repeatCount));
}

TEST_F(FeaturedItemsTests, TheInfoButtonFlipsADecorationButOpensTheSceneOffer)
{
    feature("2", "1101", 1, goldDecoration());
    feature("1", "104", 2, lanternScene());
    auto controller = strip();
    auto decoration = controller->tileAt(0);
    // The first flip shows the back and the second returns to the front; the newspaper stays open
    // through both.
    decoration->flipTile();
    EXPECT_TRUE(decoration->pTileFrontView->isHidden());
    EXPECT_FALSE(decoration->pTileBackView->isHidden());
    decoration->flipTile();
    EXPECT_FALSE(decoration->pTileFrontView->isHidden());
    EXPECT_EQ(count("CLOSE_NEWSPAPER"), 0);

    // The same call on a scene opens its offer with the mission attached and closes the newspaper,
    // so the offer does not appear beneath it.
    controller->tileAt(1)->flipTile();
    const Value* offer = lastOpened("LockPremiumScenePopUp");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ((*offer)["mission"].recordAs<MissionVO>()->mid.value_or(""), "104");
    EXPECT_EQ(count("CLOSE_NEWSPAPER"), 1);
}

// Each purchase checks the purse first; what passes goes to the server under the overlay.
TEST_F(FeaturedItemsTests, PurchasesCheckThePurseAndSendTheShopCall)
{
    // A shortage type of 0 means that the purchase goes through and its arguments are compared;
    // otherwise it is the type the shortage popup must report, and the arguments stay empty.
    struct Case {
        const char* name;
        const char* type;
        Value definition;
        int gold, silver;
        int shortageType; // 0: bought
        Value arguments;
    };
    // All arguments are text, including the numbers. Scene and decoration differ in the first
    // value, the id and the name of the place they were bought from.
    const Value sceneArgs = Value::array({ Value("6"), Value("104"), Value("1"), Value("-1"), Value("-1"),
        Value("newspaper_scene_premium"), Value("") });
    const Value decoArgs = Value::array({ Value("1"), Value("1101"), Value("1"), Value("-1"), Value("-1"),
        Value("newspaper_deco_premium"), Value("") });
    // Prices are met exactly or missed by one: 15 gold buys the scene and 14 does not. Missing
    // gold reports type 1, missing silver type 4, as with 499 of 500. A decoration priced at zero
    // is sold even to an empty purse.
    const Case cases[] = {
        { "scene at exactly its price", "1", lanternScene("104", "15"), 15, 0, 0, sceneArgs },
        { "scene one gold short", "1", lanternScene("104", "15"), 14, 0, 1, Value() },
        { "decoration short of silver", "2", goldDecoration("1101", "12", "500"), 100, 499, 4, Value() },
        { "decoration short of gold", "2", goldDecoration("1101", "12"), 11, 0, 1, Value() },
        { "decoration without a gold price", "2", goldDecoration("1101", "0"), 0, 0, 0, decoArgs },
        { "decoration at its price", "2", goldDecoration("1101", "12"), 12, 0, 0, decoArgs },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewsPaperManager::sharedInstance()->featuredItemsDict().clear();
        opened.clear();
        sounds.clear();
        // A bought row's call is never answered in this loop, so its overlay would still be up
        // when the next row checks for one.
        if (View* overlay = popupLayerView(FeatureTile::kOverlayTag))
            overlay->removeFromSuperview();
        // For the same reason the held calls pile up from row to row. The number before the press
        // is kept so that a row is judged by the difference it makes.
        const std::size_t sent = heldCount(HOGShopBuyItemDataAction::kCommand);
        feature(c.type, c.type[0] == '1' ? "104" : "1101", 1, c.definition);
        player()->setRealCash(c.gold);
        player()->setIngameCash(c.silver);
        auto controller = strip();
        controller->tileAt(0)->buyButtonTouched();
        // In a shortage row this may be a call left from an earlier row, so it is used only in the
        // branch where a new one was counted.
        auto call = heldCall(HOGShopBuyItemDataAction::kCommand);
        if (c.shortageType) {
            EXPECT_EQ(heldCount(HOGShopBuyItemDataAction::kCommand), sent);
            auto shortage = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(
                m_views->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName));
            ASSERT_NE(shortage, nullptr);
            EXPECT_EQ(shortage->type(), c.shortageType);
            // The popup is closed by hand, or the next shortage row would find this one and read
            // its type.
            m_views->closePopup(NotEnoughGoldSilverPopUp::kClassName);
            EXPECT_EQ(popupLayerView(FeatureTile::kOverlayTag), nullptr);
        } else {
            ASSERT_EQ(heldCount(HOGShopBuyItemDataAction::kCommand), sent + 1);
            EXPECT_EQ(call->arguments(), c.arguments);
            EXPECT_NE(popupLayerView(FeatureTile::kOverlayTag), nullptr);
            EXPECT_EQ(sounds, (std::vector<std::string> { "BuySell" }));
        }
    }
}

TEST_F(FeaturedItemsTests, ABoughtSceneLeavesTheStripAndABoughtDecorationStays)
{
    feature("1", "104", 1, lanternScene("104", "15"));
    feature("2", "1101", 2, goldDecoration("1101", "12"));
    player()->setRealCash(100);
    auto controller = strip();
    controller->tileAt(0)->buyButtonTouched();
    // 85 is the purse of 100 less the scene's 15. The list of decorations is empty, which is no
    // obstacle for a scene: it is unlocked by its own id.
    answer(heldCall(HOGShopBuyItemDataAction::kCommand),
        { { "dataVO", typed("ShopVO", { { "real_cash", 85 }, { "md_vos", Value::array() } }) } });
    EXPECT_EQ(popupLayerView(FeatureTile::kOverlayTag), nullptr);
    EXPECT_EQ(rowNames(*controller), (std::vector<std::string> { "1101" }));
    EXPECT_TRUE(NewsPaperManager::sharedInstance()->featuredItemsDict()["1"].empty());
    EXPECT_TRUE(game()->isMissionUnlocked(104));
    EXPECT_EQ(count("SceneUnlocked"), 1);

    // The game needs the decoration's definition before the reply brings a piece of it.
    useDefinitions({ { "1101", "8" } });
    // The scene has left the strip, so index 0 is now the decoration. Its reply leaves 85 - 12 =
    // 73 gold.
    controller->tileAt(0)->buyButtonTouched();
    answer(heldCall(HOGShopBuyItemDataAction::kCommand),
        { { "dataVO",
            typed("ShopVO",
                { { "real_cash", 73 },
                    { "md_vos",
                        Value::array({ typed("MuseumDecorationVO",
                            { { "mdid", 501 }, { "did", "1101" }, { "loc_x", "-1" }, { "loc_y", "-1" } }) }) } }) } });
    EXPECT_EQ(popupLayerView(FeatureTile::kOverlayTag), nullptr);
    const Value* sent = lastOpened("SentToInventory");
    ASSERT_NE(sent, nullptr);
    // The daily bonus gift uses the same popup, and this flag tells it which of the two it is
    // announcing.
    EXPECT_EQ((*sent)["isDailyBonus"], Value(false));
    EXPECT_EQ(player()->getInventoryDataWithDid(Value("1101")).size(), 1u);
    // Unlike a scene, which is unlocked once, a decoration can be owned several times and so keeps
    // its place in the strip.
    EXPECT_EQ(rowNames(*controller), (std::vector<std::string> { "1101" }));
}

TEST_F(FeaturedItemsTests, APurchaseReplyWithoutItsRecordOrAFailureOnlyTakesTheOverlayAway)
{
    feature("2", "1101", 1, goldDecoration("1101", "12"));
    player()->setRealCash(100);
    auto controller = strip();
    controller->tileAt(0)->buyButtonTouched();
    // The reply has the new purse but no list of pieces, so there is nothing to add or announce;
    // the overlay must still go, or the screen would stay covered.
    answer(heldCall(HOGShopBuyItemDataAction::kCommand), { { "dataVO", typed("ShopVO", { { "real_cash", 88 } }) } });
    EXPECT_EQ(popupLayerView(FeatureTile::kOverlayTag), nullptr);
    EXPECT_EQ(lastOpened("SentToInventory"), nullptr);
    EXPECT_TRUE(player()->getInventoryDataWithDid(Value("1101")).empty());

    // The same card is pressed again after the incomplete reply, which shows that it still sends a
    // call. This time the server refuses it, and the overlay has to go on that path too.
    controller->tileAt(0)->buyButtonTouched();
    answerError(heldCall(HOGShopBuyItemDataAction::kCommand), 402, "ignore");
    EXPECT_EQ(popupLayerView(FeatureTile::kOverlayTag), nullptr);
}

} // namespace
} // namespace tessaly::test
