/*
 * Buys hint tools through the shop popup, from the offers in the game's dictionary to the counts
 * in the hint bar. A tap on a tile's buy button makes a ScriptedBuy, which parks itself in a
 * static list instead of calling the server. The test takes it from there and hands it a reply or
 * a failure, so the answer can come even after the shop has closed. Gold has to be set before the
 * tap, which weighs it against the price.
 */
#include "HintFixture.h"

#include "hog/play/BuyGoodsTile.h"
#include "hog/play/HintJamPopup.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

// The shop call with its real reply handling; the test hands it the server's answer.
class ScriptedBuy : public HOGShopBuyItemDataAction {
public:
    // Keeps the call alive in the list, so a test can answer it after its popup has gone.
    // shared_from_this() needs an object already owned by a shared_ptr, which the make_shared in
    // SetUp provides.
    void execute() override { started().push_back(std::static_pointer_cast<ScriptedBuy>(shared_from_this())); }
    static std::vector<std::shared_ptr<ScriptedBuy>>& started()
    {
        // One list for the whole process: it outlives each test, so SetUp and TearDown both empty
        // it and index 0 is the current test's first purchase.
        static std::vector<std::shared_ptr<ScriptedBuy>> list;
        return list;
    }
};

Value offer(int quantity, int cost, bool premium, int id)
{
    return Value::dictionary({ { "quantity", quantity }, { "cost", cost }, { "isPremium", premium }, { "id", id } });
}

// The server's answer to a purchase: the player's new totals.
Value shopReply(int gold, int goggles)
{
    Dictionary members;
    members.set("real_cash", Value::integer(gold));
    members.set("goggles", Value::integer(goggles));
    members.set("status", "ok");
    return Value::dictionary({ { "dataVO", Value::object("ShopVO", std::move(members)) } });
}

class HintShopTests : public HintFixture {
protected:
    void SetUp() override
    {
        ScriptedBuy::started().clear();
        // Registered under the real action's class name, so the purchase a tile starts is made as
        // a ScriptedBuy and nothing is sent.
        m_actions->registerAction(HOGShopBuyItemDataAction::kClassName, [] { return std::make_shared<ScriptedBuy>(); });
        m_views->registerPopupClass(
            NotEnoughGoldSilverPopUp::kClassName, [] { return std::make_shared<NotEnoughGoldSilverPopUp>(); });
        // Quantities, costs and ids all differ, so an offer listed under the wrong tool shows up
        // in a title or a sent id. The last offer of each list is the premium one.
        game()->hintJamDictionary = Value::dictionary({
            { "gogglesHintKey",
                Value::array({ offer(3, 5, false, 31), offer(6, 9, false, 32), offer(9, 12, true, 33) }) },
            { "thermoHintKey", Value::array({ offer(2, 4, false, 21), offer(5, 8, true, 22) }) },
            { "flashHintKey",
                Value::array({ offer(1, 3, false, 11), offer(4, 7, false, 12), offer(8, 11, true, 13) }) },
        });
        player(15, 0, 0, 0);
        playWith({ "vase_1", "cup_2" });
    }
    void TearDown() override { ScriptedBuy::started().clear(); }
    std::shared_ptr<HintJamPopup> open(int kind)
    {
        return std::dynamic_pointer_cast<HintJamPopup>(m_views->showPopup(
            HintJamPopup::kClassName, m_views->popupLayer().get(), Value::dictionary({ { "kind", kind } })));
    }
    std::shared_ptr<HintJamPopup> shown()
    {
        return std::dynamic_pointer_cast<HintJamPopup>(m_views->getPopupIfOpen(HintJamPopup::kClassName));
    }
};

TEST_F(HintShopTests, EachKindShowsItsOwnOffersIconAndTexts)
{
    struct Row {
        int kind;
        std::vector<std::string> titles; // "<uses> <tile title text>"
        const char* icon;
        std::vector<bool> premium;
    };
    // Kinds 1, 2 and 3 are goggles, thermometer and flash. Kind 7 has no offers: the shop still
    // opens, but without tiles.
    const Row rows[] = {
        { 1, { "3 BuyGoodsTile.a2", "6 BuyGoodsTile.a2", "9 BuyGoodsTile.a2" }, "icon_gog.png",
            { false, false, true } },
        { 2, { "2 BuyGoodsTile.a3", "5 BuyGoodsTile.a3" }, "icon_therm.png", { false, true } },
        { 3, { "1 BuyGoodsTile.a4", "4 BuyGoodsTile.a4", "8 BuyGoodsTile.a4" }, "hint_flash.png",
            { false, false, true } },
        { 7, {}, nullptr, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        auto shop = open(row.kind);
        ASSERT_NE(shop, nullptr);
        std::vector<std::string> titles;
        std::vector<bool> premium;
        for (const auto& tile : shop->tiles) {
            if (!tile)
                continue;
            titles.push_back(tile->tileTitle->text());
            premium.push_back(!tile->tileSpecialView->isHidden());
            EXPECT_EQ(tile->itemIcon->image() ? tile->itemIcon->image()->name() : "", row.icon);
            EXPECT_EQ(tile->view()->superview() != nullptr, true);
        }
        EXPECT_EQ(titles, row.titles);
        EXPECT_EQ(premium, row.premium);
        EXPECT_TRUE(shop->busyIndicator->isHidden());
        m_views->closePopup(HintJamPopup::kClassName);
    }
    // The window sits in the middle of the 1024 x 768 game screen.
    auto shop = open(1);
    // Half of a 640 x 420 window taken from the middle gives the origin (192, 174).
    EXPECT_EQ(shop->view()->frame().origin, (Point { 512 - 320, 384 - 210 }));
    EXPECT_EQ(shop->tiles[1]->costText->text(), "9");
}

TEST_F(HintShopTests, GoldEqualToThePriceBuysAndTheBarShowsTheServersCount)
{
    // The second goggles offer costs 9, so this is the least gold that buys it.
    user()->setRealCash(9);
    auto shop = open(1);
    shop->tiles[1]->buyButtonTouched();
    ASSERT_EQ(ScriptedBuy::started().size(), 1u);
    const Value& sent = ScriptedBuy::started()[0]->actionParameter();
    EXPECT_EQ(sent["itemId"].asString(), "32");
    // The sent kind is 3 although the goggles shop was opened with kind 1; the two numbers are not
    // interchangeable.
    EXPECT_EQ(sent["kind"].asString(), "3");
    EXPECT_EQ(sent["qty"].asString(), "1");
    EXPECT_EQ(sent["source"].asString(), "hints_popup");
    EXPECT_EQ(sent["consumeType"].asString(), "4");
    EXPECT_EQ(sent["ybl"].asString(), "9");
    // Busy: the indicator spins and no buy button reacts.
    EXPECT_TRUE(shop->busyIndicator->isAnimating());
    for (const auto& tile : shop->tiles)
        EXPECT_FALSE(tile->buyButton->isEnabled());

    ScriptedBuy::started()[0]->serviceCallSuccess(shopReply(0, 6));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(user()->goggles(), 6);
    EXPECT_EQ(user()->realCash(), 0);
    // With 6 goggles in hand the bar shows the count in place of its buy button.
    EXPECT_EQ(bar()->goggleCountTxt->text(), "6");
    EXPECT_FALSE(bar()->goggleCountTxt->isHidden());
    EXPECT_TRUE(bar()->buyGoggles->isHidden());
}

TEST_F(HintShopTests, OneGoldShortOpensTheShortagePopupAndSendsNothing)
{
    // One below the price of 9. The same shop must still be open afterwards and idle, with the
    // shortage popup open as well.
    user()->setRealCash(8);
    auto shop = open(1);
    shop->tiles[1]->buyButtonTouched();
    EXPECT_TRUE(ScriptedBuy::started().empty());
    EXPECT_NE(m_views->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName), nullptr);
    EXPECT_EQ(shown(), shop);
    EXPECT_FALSE(shop->busyIndicator->isAnimating());
}

TEST_F(HintShopTests, AFailedPurchaseClosesTheShopAndIsClaimed)
{
    user()->setRealCash(50);
    open(3)->tiles[0]->buyButtonTouched();
    ASSERT_EQ(ScriptedBuy::started().size(), 1u);
    const Value failure = Value::dictionary({ { "errorVO", Value::dictionary({ { "code", 402 } }) } });
    EXPECT_TRUE(ScriptedBuy::started()[0]->serviceCallFailure(failure));
    EXPECT_EQ(shown(), nullptr);
}

// A reply after its shop was closed still updates the player and the bar, and leaves a shop
// opened again meanwhile alone.
TEST_F(HintShopTests, ALateReplyUpdatesThePlayerButClosesOnlyItsOwnShop)
{
    user()->setRealCash(50);
    open(1)->tiles[0]->buyButtonTouched();
    // The call is still unanswered here; the list in ScriptedBuy keeps it alive past its shop.
    m_views->closePopup(HintJamPopup::kClassName);
    auto again = open(2);
    ASSERT_NE(again, nullptr);
    // The first goggles offer: 50 gold less 5 leaves 45, with 3 goggles. The thermometer shop
    // opened since then must survive this reply.
    ScriptedBuy::started()[0]->serviceCallSuccess(shopReply(45, 3));
    EXPECT_EQ(user()->goggles(), 3);
    EXPECT_EQ(bar()->goggleCountTxt->text(), "3");
    EXPECT_EQ(shown(), again);
}

} // namespace
} // namespace tessaly::test
