#include "StoreFixture.h"

#include "server/modelInterface/ProgramSettings.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "services/OfferWallClient.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "store/EnergyTile.h"
#include "store/MonetizationTile.h"
#include "store/MonetizationView.h"
#include "store/NotEnoughEnergyPopUp.h"
#include "store/SKProduct_Coder.h"
#include "store/StoreRegistration.h"
#include "store/UseEnergyCansAction.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ResourcePaths.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// A panel that only records that it was opened and with what.
class OpenedPanel : public BasePanel {
public:
    OpenedPanel(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    bool initWithDict(const Value& data) override
    {
        // The entry starts with the name, so a test can tell which panel opened by matching the
        // front of the string, whatever the data holds.
        m_log.push_back(m_name + " " + data.describe());
        return true;
    }

private:
    // Refers to the fixture's own list, so a panel must not be initialised after the fixture is
    // gone.
    std::vector<std::string>& m_log;
    std::string m_name;
};

// The store panel and the energy offers over their real layouts, on a fresh view manager.
class StorePanelTests : public StoreFixture {
protected:
    // The base constructor has already installed the fake store and the product collection.
    // Folders and popup classes are set up here before any test body opens a popup.
    StorePanelTests()
    {
        // Saved before the two folders are added, so that the destructor puts back the list as it
        // was without them.
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        ProgramSettings::setIsPadDevice(true);
        m_views = std::make_shared<ViewManager>();
        registerStorePopups(*m_views);
        // Registered after the store popups, and for this name only, so the store's own popups
        // stay real. The factory keeps the bare name pointer, which is sound because it points to
        // a string literal.
        for (const char* name : { "GenericPopUp" })
            m_views->registerPopupClass(name, [this, name] { return std::make_shared<OpenedPanel>(opened, name); });
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        m_views->setHooks(hooks);
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = m_views });
        m_root = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
        m_views->setRootView(*m_root);
        OfferWallClient::sharedClient().reset();
        // The energy can test expects this same id as the first argument of its call and sends it
        // back in the answer.
        player()->setUserId("u7");
    }
    ~StorePanelTests() override
    {
        // Visible alerts are looked up through the class, not the fixture, so one left open would
        // still be there for the next test, which may count them.
        for (const auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        // Ends the shell session by hand, while the folders and the views are still in place,
        // instead of leaving it to member destruction after this body.
        m_shell.reset();
        ResourcePaths::setFolders(m_folders);
        OfferWallClient::sharedClient().reset();
    }

    // The type goes in as popup data and picks the tab: 1 for gold, 4 for the exchange, 8 for free
    // gold. The result is null when no popup opens or it is of another class, so check it before
    // use where that may happen.
    std::shared_ptr<MonetizationView> openStore(int type)
    {
        return std::dynamic_pointer_cast<MonetizationView>(m_views->showPopup(
            MonetizationView::kClassName, m_views->popupLayer().get(), Value::dictionary({ { "type", type } })));
    }

    // Order matters: the version source reads listVersion when it is called, so it is set before
    // the load, and the load must have asked the store before the answer is given.
    void cacheProducts(const std::vector<StoreProduct>& products)
    {
        listVersion = "8";
        collection->loadProductIds();
        store->answerProducts(products);
    }

    // One flag per tile in row order, so a single comparison checks both the number of rows and
    // which of them can be pressed.
    static std::vector<bool> enabledRows(const MonetizationView& panel)
    {
        std::vector<bool> enabled;
        for (const auto& tile : panel._pTiles)
            enabled.push_back(tile->buyButton->isEnabled());
        return enabled;
    }

    // Call it before opening the offers, with rows from 0 to 4; a larger number would read past
    // the table.
    void useEnergyRows(int rows)
    {
        Value list = Value::array();
        // The columns are quantity, cost and id. The second row, { 15, 8, 42 }, is the one the
        // purchase test follows: "+15 " and "8" on the tile, 42 in the shop call.
        const int rowsOf[4][3] = { { 5, 3, 41 }, { 15, 8, 42 }, { 30, 15, 43 }, { 60, 28, 44 } };
        for (int i = 0; i < rows; ++i)
            list.append(Value::dictionary({ { "quantity", rowsOf[i][0] }, { "cost", rowsOf[i][1] }, { "currency", "0" },
                { "id", rowsOf[i][2] } }));
        game()->energyCost = list;
        game()->m_energyCanValue = 10;
    }

    std::shared_ptr<ViewManager> m_views;
    std::shared_ptr<View> m_root;
    // Filled by OpenedPanel, one entry for each recorded opening.
    std::vector<std::string> opened;
    std::vector<std::string> sounds;

private:
    // The resource folders as they were before this fixture added its own.
    std::vector<std::filesystem::path> m_folders;
    std::unique_ptr<ShellSession> m_shell;
};

TEST_F(StorePanelTests, EachTypeOpensItsTabOnEitherScreen)
{
    // No products are cached here, so type 1 shows the loading overlay. Type 8 on a phone is the
    // odd case: the category stays 0, no tab is raised, and the wall is not placed inside the
    // panel.
    struct Case {
        bool pad;
        int type;
        int category;
        bool overlay;
        bool wallOverGame;
    } cases[] = {
        { true, 1, 1, true, false },
        { true, 4, 4, false, false },
        { true, 8, 8, false, false },
        { false, 1, 1, true, false },
        { false, 4, 4, false, false },
        { false, 8, 0, false, true },
    };
    for (const auto& c : cases) {
        ProgramSettings::setIsPadDevice(c.pad);
        // Clears the shared wall so that one left by the previous case cannot be taken for this
        // one's.
        OfferWallClient::sharedClient().reset();
        auto panel = openStore(c.type);
        ASSERT_NE(panel, nullptr);
        const std::string name = (c.pad ? "pad " : "phone ") + std::to_string(c.type);
        EXPECT_EQ(panel->currentCategory, c.category) << name;
        // The tabs' resting height; the chosen tab sits 5 higher. On the pad with type 1 the gold
        // tab is at 702 and the other two at 707, while with category 0 all three stay at rest.
        const double tabs = c.pad ? 707 : 660;
        EXPECT_EQ(panel->GoldBase->frame().origin.y, tabs - (c.category == 1 ? 5 : 0)) << name;
        EXPECT_EQ(panel->ExchangeBase->frame().origin.y, tabs - (c.category == 4 ? 5 : 0)) << name;
        EXPECT_EQ(panel->GoldFreeBase->frame().origin.y, tabs - (c.category == 8 ? 5 : 0)) << name;
        View* overlay = panel->view()->viewWithTag(MonetizationView::kLoadingOverlayTag);
        EXPECT_EQ(overlay != nullptr, c.overlay) << name;
        if (overlay) {
            const Rect frame = panel->view()->frame();
            // The overlay leaves the top 70 free and covers the rest: a panel 768 high gets an
            // overlay 698 high.
            EXPECT_EQ(overlay->frame(), Rect(0, 70, frame.size.width, frame.size.height - 70)) << name;
        }
        EXPECT_EQ(panel->adWall->isHidden(), c.category != 8) << name;
        // On a phone the wall covers the game from the window (a panel shown here has none, so the
        // cover waits for one: PhoneOfferWallSession shows it), never inside the panel's screen.
        const auto& wall = OfferWallClient::sharedClient().sharedView();
        const bool inPanel = wall && wall->superview() && wall->superview() != m_views->popupLayer().get();
        EXPECT_EQ(inPanel, !c.wallOverGame && c.type == 8) << name;
        panel->buttonDoneTapped();
        EXPECT_TRUE(!wall || !wall->superview()) << name << ": the wall goes with the panel";
    }
}

TEST_F(StorePanelTests, PricesFollowTheTableAndTheCurrency)
{
    // Products starting with "Cn." show the ￥ price whatever the currency, as the NTD and DOLLAR
    // rows prove. Those starting with "Tw." follow the currency and have no RMB price. An unlisted
    // pack or pair gives an empty label. The prefix counts too: 240 gold is ￥ 128 in one list and
    // $ 49.99 in the other.
    struct Case {
        const char* product;
        const char* currency;
        const char* label;
    } cases[] = {
        { "Cn.Osterlin.Tessaly.GoldPurchase.10", "RMB", "￥ 6" },
        { "Cn.Osterlin.Tessaly.GoldPurchase.52", "NTD", "￥ 30" },
        { "Cn.Osterlin.Tessaly.GoldPurchase.116", "RMB", "￥ 68" },
        { "Cn.Osterlin.Tessaly.GoldPurchase.240", "DOLLAR", "￥ 128" },
        { "Cn.Osterlin.Tessaly.GoldPurchase.600", "RMB", "￥ 328" },
        { "Cn.Osterlin.Tessaly.GoldPurchase.1250", "RMB", "￥ 648" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.4", "DOLLAR", "$ 0.99" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.20", "DOLLAR", "$ 4.99" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.42", "DOLLAR", "$ 9.99" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.85", "DOLLAR", "$ 19.99" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.240", "DOLLAR", "$ 49.99" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.500", "DOLLAR", "$ 99.99" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.4", "NTD", "NT$ 30" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.20", "NTD", "NT$ 150" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.42", "NTD", "NT$ 300" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.85", "NTD", "NT$ 590" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.240", "NTD", "NT$ 1490" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.500", "NTD", "NT$ 2990" },
        { "Cn.Osterlin.Tessaly.GoldPurchase.7", "RMB", "" },
        { "Tw.Osterlin.Tessaly.GoldPurchase.4", "RMB", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonetizationTile::priceLabel(c.product, c.currency), c.label) << c.product << " " << c.currency;
}

TEST_F(StorePanelTests, TheGoldTabListsTheCachedProducts)
{
    // Given dearest first on purpose: the panel must put the 10 pack in row 0 and the 52 pack in
    // row 1, whatever the order of the answer.
    cacheProducts({ StoreFixture::product("Cn.Osterlin.Tessaly.GoldPurchase.52", 30, "一袋金币"),
        StoreFixture::product("Cn.Osterlin.Tessaly.GoldPurchase.10", 6, "一小袋金币") });
    auto panel = openStore(1);
    ASSERT_EQ(panel->_pTiles.size(), 2u);
    EXPECT_EQ(panel->_pTiles[0]->cellIdentifier, "BuyTile");
    EXPECT_NE(panel->_pTiles[0]->purchaseText->text().find("￥ 6"), std::string::npos);
    EXPECT_NE(panel->_pTiles[1]->purchaseText->text().find("一袋金币"), std::string::npos);
    EXPECT_EQ(panel->view()->viewWithTag(MonetizationView::kLoadingOverlayTag), nullptr);

    // Buying: the wait overlay, then the payment.
    panel->_pTiles[1]->buyButtonTouched();
    EXPECT_FALSE(panel->_pActivityScrim->isHidden());
    EXPECT_EQ(store->payments, (std::vector<std::string> { "Cn.Osterlin.Tessaly.GoldPurchase.52" }));
    NotificationCenter::defaultCenter().post(HOGShopBuyItemDataAction::kHideMonetizationActivity);
    EXPECT_TRUE(panel->_pActivityScrim->isHidden());

    // Payments not allowed: the alert only.
    store->paymentsAllowed = false;
    const auto alerts = AlertView::visibleAlerts().size();
    // The purchase above may have posted the activity notification already, so the log is emptied
    // before checking that a refused one posts none.
    posted.clear();
    panel->_pTiles[0]->buyButtonTouched();
    ASSERT_EQ(AlertView::visibleAlerts().size(), alerts + 1);
    EXPECT_EQ(AlertView::visibleAlerts().back()->message(), MonetizationTile::kNotAllowed);
    EXPECT_EQ(AlertView::visibleAlerts().back()->buttonTitleAtIndex(0), "OK");
    // Still the one payment from the allowed purchase.
    EXPECT_EQ(store->payments.size(), 1u);
    EXPECT_EQ(count(MonetizationTile::kShowActivity), 0);
}

// Six packs of gold show whole above the tabs on either screen (the phone's tabs stand higher
// than the iPad's): no row lies under a tab; the panel covers the screen.
TEST_F(StorePanelTests, TheGoldRowsEndAboveTheTabs)
{
    // The gold amount doubles as the price, since only row count, heights and positions are
    // checked here.
    std::vector<StoreProduct> products;
    for (int gold : { 10, 52, 116, 240, 600, 1250 })
        products.push_back(StoreFixture::product("Cn.Osterlin.Tessaly.GoldPurchase." + std::to_string(gold), gold));
    for (bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        ProgramSettings::setIsPadDevice(pad);
        cacheProducts(products);
        auto panel = openStore(1);
        ASSERT_NE(panel, nullptr);
        TableView& table = *panel->tableView;
        ASSERT_EQ(panel->numberOfRowsInSection(table, 0), 6);
        double rows = 0;
        for (int row = 0; row < 6; ++row)
            rows += panel->heightForRowAtIndexPath(table, IndexPath { 0, row });
        const Rect list = table.frame();
        EXPECT_LE(rows, list.size.height) << "a row is cut off at the list's foot";
        // The list's lower edge may touch a tab's top edge but not pass it.
        for (const auto& tab : { panel->GoldBase, panel->ExchangeBase, panel->GoldFreeBase })
            EXPECT_LE(list.maxY(), tab->frame().origin.y) << tab->accessibilityIdentifier();
        // The panel spans the screen, its rows and middle tab in the middle, the close button at the
        // right edge.
        const double screen = pad ? 1024 : 1152;
        // The phone panel is expected to be 1152 wide although the root view stays at 1024, so its
        // width must not be taken from the root.
        EXPECT_EQ(panel->view()->frame(), (Rect { 0, 0, screen, 768 }));
        EXPECT_DOUBLE_EQ(panel->wallpaper->frame().size.width, screen);
        EXPECT_DOUBLE_EQ(list.midX(), screen / 2);
        EXPECT_DOUBLE_EQ(panel->ExchangeBase->frame().midX(), screen / 2);
        // The gap right of the close button is 1024 - 1008 = 16 on both screens, which puts the
        // button's right edge at 1008 on the pad and 1136 on the phone.
        EXPECT_DOUBLE_EQ(screen - panel->buttonDone->frame().maxX(), 1024 - (960 + 48));
        panel->buttonDoneTapped();
    }
}

TEST_F(StorePanelTests, AnAnswerWithoutProductsOnlyTakesTheLoadingOverlayAway)
{
    auto panel = openStore(1);
    ASSERT_NE(panel->view()->viewWithTag(MonetizationView::kLoadingOverlayTag), nullptr);
    ASSERT_EQ(store->requests.size(), 1u) << "no cache: the list is asked for";
    store->answerProducts({}, { "Cn.Osterlin.Tessaly.GoldPurchase.10" });
    EXPECT_EQ(panel->view()->viewWithTag(MonetizationView::kLoadingOverlayTag), nullptr);
    EXPECT_TRUE(panel->_pTiles.empty());
    // Neither the list nor its version may be stored, or an empty answer would pass for a loaded
    // list.
    EXPECT_FALSE(ProductIDCollection::readCache());
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->contains(ProductIDCollection::kVersionKey));
}

TEST_F(StorePanelTests, TheExchangeFollowsTheGoldAndTheMultiplier)
{
    // With 7 gold only the first row is affordable; with 17 all three are.
    player()->setRealCash(7);
    auto panel = openStore(4);
    ASSERT_EQ(panel->_pTiles.size(), 3u);
    EXPECT_EQ(enabledRows(*panel), (std::vector<bool> { true, false, false }));

    // Gold bought: the rows are rebuilt as the gold allows.
    player()->beginEdit();
    player()->setRealCash(17);
    player()->update();
    EXPECT_EQ(enabledRows(*panel), (std::vector<bool> { true, true, true }));
    EXPECT_EQ(panel->goldText->text(), "17");

    // The value divides the silver: with 2, 4,550 becomes 2,275 and 13,650 becomes 6,825. Zero and
    // negative values count as 1, which also avoids a division by zero.
    struct Case {
        long long multiplier;
        std::vector<std::string> silver;
    } cases[] = {
        { 2, { "2,275", "4,550", "6,825" } },
        { 1, { "4,550", "9,100", "13,650" } },
        { 0, { "4,550", "9,100", "13,650" } },
        { -3, { "4,550", "9,100", "13,650" } },
    };
    for (const auto& c : cases) {
        player()->setPrices(Value::dictionary({ { "value", c.multiplier } }));
        // Choosing the tab that is already open rebuilds its rows, so the new value shows without
        // reopening the panel.
        panel->setHighlight(MonetizationView::kExchangeTab);
        std::vector<std::string> shown;
        for (const auto& tile : panel->_pTiles)
            shown.push_back(tile->exchangeText1->text());
        EXPECT_EQ(shown, c.silver) << c.multiplier;
    }

    // A product list arriving under the exchange tab only refreshes the cache.
    collection->loadProductIds();
    store->answerProducts({ StoreFixture::product("Cn.Osterlin.Tessaly.GoldPurchase.10", 6) });
    EXPECT_EQ(panel->_pTiles.size(), 3u);
    EXPECT_EQ(panel->_pTiles[0]->cellIdentifier, "ExchangeTile");
    EXPECT_TRUE(ProductIDCollection::readCache());

    // An exchange: the wait, the shop call, and a failure shows nothing.
    panel->_pTiles[1]->exchangeButtonTouched();
    EXPECT_FALSE(panel->_pActivityScrim->isHidden());
    auto call = heldCall(HOGShopBuyItemDataAction::kCommand);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->arguments(),
        Value::array({ Value("3"), Value("12"), Value("1"), Value("-1"), Value("-1"), Value("coin_exchange_popup"),
            Value("") }));
    answerError(call, 402, "notify");
    EXPECT_TRUE(panel->_pActivityScrim->isHidden());
    EXPECT_TRUE(m_popups->popups().empty());
}

TEST_F(StorePanelTests, EnergyPacksAreBoughtOnlyWithTheGold)
{
    useEnergyRows(4);
    auto popup = std::dynamic_pointer_cast<NotEnoughEnergyPopUp>(
        m_views->showPopup(NotEnoughEnergyPopUp::kClassName, m_views->popupLayer().get()));
    ASSERT_NE(popup, nullptr);
    for (const auto& tile : popup->tiles) {
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->mode, EnergyTile::Mode::Gold);
    }
    EXPECT_EQ(popup->tiles[1]->amountLabel->text(), "8");
    EXPECT_NE(popup->tiles[1]->energyCountLabel->text().find("+15 "), std::string::npos);

    // One short: the shortage popup of type 1, nothing sent.
    player()->setRealCash(7);
    // The second pack costs 8 and the player has 7, so the press must stop before any call is
    // made.
    popup->tiles[1]->buyMoreButtonPressed();
    auto shortage = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(
        m_views->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName));
    ASSERT_NE(shortage, nullptr);
    EXPECT_EQ(shortage->type(), NotEnoughGoldSilverPopUp::kGoldType);
    EXPECT_EQ(heldCount(HOGShopBuyItemDataAction::kCommand), 0u);
    // The shortage takes the offers' place rather than standing over them; they open again.
    EXPECT_EQ(m_views->getPopupIfOpen(NotEnoughEnergyPopUp::kClassName), nullptr);
    popup = std::dynamic_pointer_cast<NotEnoughEnergyPopUp>(
        m_views->showPopup(NotEnoughEnergyPopUp::kClassName, m_views->popupLayer().get()));
    ASSERT_NE(popup, nullptr);

    // Exactly the cost: bought, everything blocked until either reply.
    for (bool fails : { false, true }) {
        // Set again in each pass, because the successful answer leaves the player with 0 gold.
        // Equal to the cost is enough to buy.
        player()->setRealCash(8);
        popup->tiles[1]->buyMoreButtonPressed();
        EXPECT_EQ(sounds.back(), EnergyTile::kBuySound);
        EXPECT_NE(m_views->popupLayer()->viewWithTag(EnergyTile::kBlockingOverlayTag), nullptr);
        EXPECT_FALSE(popup->tiles[1]->buyButton->isUserInteractionEnabled());
        EXPECT_FALSE(popup->view()->isUserInteractionEnabled());
        auto call = heldCall(HOGShopBuyItemDataAction::kCommand);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->arguments(),
            Value::array(
                { Value("3"), Value("42"), Value("1"), Value("-1"), Value("-1"), Value("energy_popup"), Value("") }));
        if (fails)
            answerError(call, 402, "notify");
        else
            answer(call, { { "dataVO", Value::dictionary({ { "real_cash", 0 }, { "energy", 35 } }) } });
        EXPECT_EQ(m_views->popupLayer()->viewWithTag(EnergyTile::kBlockingOverlayTag), nullptr);
        EXPECT_TRUE(popup->tiles[1]->buyButton->isUserInteractionEnabled());
        EXPECT_TRUE(popup->view()->isUserInteractionEnabled());
    }
    EXPECT_TRUE(m_popups->popups().empty()) << "a failed purchase shows nothing";
}

TEST_F(StorePanelTests, FewerRowsHideTheirHolders)
{
    useEnergyRows(2);
    auto popup = std::dynamic_pointer_cast<NotEnoughEnergyPopUp>(
        m_views->showPopup(NotEnoughEnergyPopUp::kClassName, m_views->popupLayer().get()));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->tile2View->isHidden());
    EXPECT_TRUE(popup->tile3View->isHidden());
    EXPECT_TRUE(popup->tile4View->isHidden());
    // A missing row leaves a null entry in tiles, so code that walks them must check each one.
    EXPECT_EQ(popup->tiles[2], nullptr);
}

TEST_F(StorePanelTests, EnergyCansAreUsedBelowTheMaximumOnly)
{
    useEnergyRows(4);
    // The tile is made on its own, outside the energy popup, so the test sets its mode and
    // callback itself.
    auto tile = EnergyTile::initWithNibName(ViewManager::sharedInstance());
    ASSERT_NE(tile, nullptr);
    int drawerResets = 0;
    tile->onLastCanUsed = [&] { ++drawerResets; };

    // Without a mode the tile does nothing.
    tile->buyMoreButtonPressed();
    EXPECT_EQ(heldCount(UseEnergyCansAction::kCommand), 0u);
    EXPECT_TRUE(opened.empty());

    tile->mode = EnergyTile::Mode::Can;
    // At 20 of 20 the energy is full: the press opens GenericPopUp, caught by the recorder, and no
    // can is used.
    player()->setMaxEnergy(20);
    player()->setEnergy(20);
    tile->buyMoreButtonPressed();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("GenericPopUp", 0), 0u);
    EXPECT_EQ(heldCount(UseEnergyCansAction::kCommand), 0u);

    // The resets are a running total over the cases, so only the answer with no cans left raises
    // it to 1. The amount keeps its "2" both after a failure and when the last can goes.
    struct Case {
        const char* cansLeft;
        int resets;
        std::string amount;
        bool fails;
    } cases[] = {
        { "2", 0, "2", false },
        { "2", 0, "2", true },
        { "0", 1, "2", false },
    };
    player()->setEnergy(12);
    for (const auto& c : cases) {
        tile->buyMoreButtonPressed();
        EXPECT_FALSE(tile->buyButton->isUserInteractionEnabled());
        auto call = heldCall(UseEnergyCansAction::kCommand);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->arguments(), Value::array({ Value("u7"), Value("1") })) << call->arguments().describe();
        if (c.fails)
            answerError(call, 400, "ignore");
        else
            answer(call,
                { { "dataVO",
                    typed("SimpleUserVO",
                        { { "uid", "u7" }, { "energy", "22" }, { "energy_cans", c.cansLeft },
                            { "real_cash", "7" } }) } });
        EXPECT_TRUE(tile->buyButton->isUserInteractionEnabled()) << "the button comes back";
        EXPECT_EQ(drawerResets, c.resets);
        EXPECT_EQ(tile->amountLabel->text(), c.amount);
        // A successful answer carries energy 22, the 12 before plus the can's 10, which is over
        // the maximum of 20. Without going back to 12 the next press would count as full and send
        // nothing.
        player()->setEnergy(12);
    }
}

} // namespace
} // namespace tessaly::test
