/*
 * Shows the store's offers one tab at a time and keeps the list and the balances up to date
 * through notifications. setHighlight is the hub: it moves the tabs, fills _pTiles, which the
 * table callbacks read, and reloads the table. Exchange tiles are built on the spot, while gold
 * tiles come from the product cache, at once if it is current and otherwise after the product
 * notification. A change of gold or a finished exchange ends in kReloadTable, which rebuilds the
 * exchange tiles with fresh enabled states.
 */
#include "store/MonetizationView.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "services/OfferWallClient.h"
#include "shell/ViewManager.h"
#include "store/MonetizationTile.h"
#include "store/ProductIDCollection.h"
#include "store/SKProduct_Coder.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

namespace tessaly {

namespace {

constexpr double kTabsPad = 707;
constexpr double kTabsPhone = 660;
// Subtracted from y, so the chosen tab stands higher: 702 instead of 707 on the iPad, 655 instead
// of 660 on a phone.
constexpr double kChosenRise = 5;
constexpr double kOverlayTop = 70;
constexpr double kRowPad = 90;
constexpr double kRowPhone = 92;
// On a phone the list ends this far above the chosen tab, which stands higher than the iPad's.
constexpr double kListGapPhone = 6;
constexpr const char* kTabOn = "store_tab_base_on.png";
constexpr const char* kTabOff = "store_tab_base.png";
// The bar over the phone's offer wall, in the window's points (a phone's screen is 480 x 320).
constexpr double kWallBarHeight = 40;
constexpr double kWallTitleSize = 18;
constexpr double kWallCloseSide = 34;

bool storeOnPad()
{
    return ProgramSettings::isPadDevice();
}

} // namespace

MonetizationView::MonetizationView()
    : BasePanel(kLayoutName)
{
    setPanelName(kLayoutName);
    outlet("tableView", tableView);
    outlet("buttonGold", buttonGold);
    outlet("buttonSilver", buttonSilver);
    outlet("buttonExchange", buttonExchange);
    outlet("buttonGoldFree", buttonGoldFree);
    outlet("buttonDone", buttonDone);
    outlet("buttonGoldBase", buttonGoldBase);
    outlet("buttonSilverBase", buttonSilverBase);
    outlet("buttonExchangeBase", buttonExchangeBase);
    outlet("buttonGoldFreeBase", buttonGoldFreeBase);
    outlet("GoldBase", GoldBase);
    outlet("SilverBase", SilverBase);
    outlet("ExchangeBase", ExchangeBase);
    outlet("GoldFreeBase", GoldFreeBase);
    outlet("title", title);
    outlet("wallpaper", wallpaper);
    outlet("silverText", silverText);
    outlet("goldText", goldText);
    outlet("_pActivityScrim", _pActivityScrim);
    outlet("_pActivityScrimGradientView", _pActivityScrimGradientView);
    outlet("_pActivityLabel", _pActivityLabel);
    outlet("_pActivityIndicator", _pActivityIndicator);
    outlet("adWall", adWall);
    action("buttonGoldTapped:", [this](Control&) { setHighlight(kGoldTab); });
    action("buttonSilverTapped:", [this](Control&) { setHighlight(kSilverTab); });
    action("buttonExchangeTapped:", [this](Control&) { setHighlight(kExchangeTab); });
    action("buttonGoldFreeTapped:", [this](Control&) { setHighlight(kFreeGoldTab); });
    action("buttonDoneTapped:", [this](Control&) { buttonDoneTapped(); });
}

// The observers' callbacks capture this, so they must be gone before the object is. The wall cover
// hangs in the window, not in the panel's view, and would stay on screen unless removed here as
// well as in close.
MonetizationView::~MonetizationView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    uncoverGame();
}

void MonetizationView::close()
{
    uncoverGame();
    BasePanel::close();
}

// Can be called at any time, with or without a cover. It detaches the shared offers view first,
// wherever it was placed: in the cover or in the iPad's adWall.
void MonetizationView::uncoverGame()
{
    OfferWallClient::sharedClient().removeSharedViewFromSuperview();
    if (wallCover) {
        wallCover->removeFromSuperview();
        wallCover.reset();
    }
}

void MonetizationView::coverGameWithWall()
{
    // Clearing first means a second tap on the tab replaces the cover instead of stacking another.
    // A panel that is not in a window gets no cover.
    uncoverGame();
    Window* window = view() ? view()->window() : nullptr;
    if (!window)
        return;
    // On a 480 x 320 window the bar is 480 x 40, the heading starts at x = 42 and is 396 wide,
    // which keeps it centred beside the button, the close button sits at (442, 3), and the offers
    // fill the 280 points below the bar.
    const Rect screen = window->bounds();
    wallCover = std::make_shared<View>(screen);
    wallCover->setAccessibilityIdentifier("store.freeGoldCover");
    wallCover->setBackgroundColor(Color::rgba(0.91, 0.86, 0.72));
    auto bar = std::make_shared<View>(Rect { 0, 0, screen.width(), kWallBarHeight });
    bar->setBackgroundColor(Color::rgba(0.23, 0.16, 0.09));
    auto heading = std::make_shared<Label>(
        Rect { kWallCloseSide + 8, 0, screen.width() - 2 * (kWallCloseSide + 8), kWallBarHeight });
    heading->setAccessibilityIdentifier("store.freeGoldTitle");
    heading->setText(panelText(3, kLayoutName));
    heading->setFont(Font(ViewManager::kGameFont, kWallTitleSize));
    heading->setTextColor(Color::rgba(1.0, 0.91, 0.66));
    heading->setTextAlignment(TextAlignment::Center);
    bar->addSubview(heading);
    auto back = std::make_shared<Button>(Rect {
        screen.width() - kWallCloseSide - 4, (kWallBarHeight - kWallCloseSide) / 2, kWallCloseSide, kWallCloseSide });
    back->setAccessibilityIdentifier("store.freeGoldClose");
    back->setTitle("×");
    back->setTitleColor(Color::whiteColor());
    back->titleLabel().setFont(Font(ViewManager::kGameFont, kWallTitleSize + 4));
    back->setBackgroundColor(Color::rgba(0.54, 0.16, 0.13));
    back->setCornerRadius(kWallCloseSide / 2);
    // Only the cover goes away; the store panel beneath stays open on the tab it had.
    back->addTarget([this](Control&) { uncoverGame(); }, ControlEventTouchUpInside);
    bar->addSubview(back);
    wallCover->addSubview(bar);
    wallCover->addSubview(OfferWallClient::sharedClient().offersViewWithFrame(
        Rect(0, kWallBarHeight, screen.width(), screen.height() - kWallBarHeight)));
    window->addSubview(wallCover);
}

bool MonetizationView::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    playSound(sounds::kButtonClickYes);
    // Registered before setHighlight runs below, since opening on the gold tab may start a product
    // request whose answer arrives through this notification.
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(ProductIDCollection::kUpdateGoldProduct, nullptr, this, [this](const Notification&) {
        // A list that arrives under another tab only refreshes the cache the gold tab reads later.
        if (currentCategory == kGoldTab)
            loadProductsFromCache();
    });
    if (!loadLayout(kLayoutName))
        return false;
    // The panel spans the screen (1152 points off the iPad); its layout keeps the rows and the tabs to
    // the middle.
    view()->setFrame({ view()->frame().origin, { ViewManager::screenWidthPoints(), view()->frame().size.height } });
    centreViewOnScreen();
    ViewManager::setCustomFontAndShadow(*view());
    if (wallpaper) {
        if (auto pattern = Image::namedUncached(kWallpaper))
            wallpaper->setBackgroundColor(Color::withPattern(pattern));
    }
    if (tableView) {
        // shared_from_this needs the panel to be owned by a shared_ptr already, so this method
        // cannot be called from the constructor.
        auto self = std::dynamic_pointer_cast<MonetizationView>(shared_from_this());
        tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
        tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
        // The phone's tabs stand higher: the list ends above them (six rows of gold show whole,
        // a longer list scrolls) so no row lies under a tab.
        if (!storeOnPad()) {
            // The height is what remains between the list's own top and the gap over the raised
            // tab: a list starting at y = 97 would get 660 - 5 - 6 - 97 = 552, six rows of 92.
            Rect frame = tableView->frame();
            frame.size.height = kTabsPhone - kChosenRise - kListGapPhone - frame.origin.y;
            tableView->setFrame(frame);
        }
    }
    // Data that is not keyed, or whose "type" is not a number, gives 0. That matches no tab, so
    // the tabs all stay lowered and the list is empty until one is tapped.
    setHighlight(data.isKeyed() ? static_cast<int>(data["type"].isNumber() ? data["type"].asInt() : 0) : 0);
    updateSilver();
    // The reload posted by updateGold comes before this panel observes kReloadTable, so the tab
    // just built is not built a second time.
    updateGold();

    center.addObserver(
        MonetizationTile::kShowActivity, nullptr, this, [this](const Notification&) { showActivityScrim(); });
    center.addObserver(HOGShopBuyItemDataAction::kHideMonetizationActivity, nullptr, this,
        [this](const Notification&) { hideActivityScrim(); });
    center.addObserver(
        MonetizationTile::kReloadTable, nullptr, this, [this](const Notification&) { reloadTable(true); });
    // The balances follow the player present at opening; without one, the texts keep the zeros set
    // above.
    if (auto player = server().user()) {
        center.addObserver(player->getNotificationNameFromProperties("ingameCash#"), nullptr, this,
            [this](const Notification&) { updateSilver(); });
        center.addObserver(player->getNotificationNameFromProperties("realCash#"), nullptr, this,
            [this](const Notification&) { updateGold(); });
    }
    if (_pActivityLabel)
        _pActivityLabel->setText(panelText(7, kLayoutName));
    return true;
}

// The y is set from a constant, not moved relative to the current frame, so choosing the same tab
// repeatedly does not make it creep upwards.
void MonetizationView::placeTab(
    const std::shared_ptr<View>& holder, const std::shared_ptr<ImageView>& base, bool chosen)
{
    if (base)
        base->setImage(Image::named(chosen ? kTabOn : kTabOff));
    if (holder) {
        Rect frame = holder->frame();
        frame.origin.y = (storeOnPad() ? kTabsPad : kTabsPhone) - (chosen ? kChosenRise : 0);
        holder->setFrame(frame);
    }
}

// The tag is how loadProductsFromCache finds this overlay again to remove it. The top 70 points of
// the panel stay uncovered.
void MonetizationView::addLoadingOverlay()
{
    auto panel = view();
    if (!panel)
        return;
    const Rect bounds = panel->frame();
    if (auto views = viewManager())
        views->addOverlayViewWithRect(
            Rect(0, kOverlayTop, bounds.size.width, bounds.size.height - kOverlayTop), *panel, kLoadingOverlayTag);
}

void MonetizationView::trackPage(const char* page)
{
    if (auto views = viewManager(); views && views->hooks().trackPageview)
        views->hooks().trackPageview(page);
}

// The category is tested bit by bit, and each branch that is not chosen lowers its tab, so one
// call both raises the new tab and drops the old one. currentCategory is set before any loading
// starts, because the product observer ignores a list that arrives while another tab is current.
void MonetizationView::setHighlight(int category)
{
    TRACE_SCOPE(kTraceInfo, "category={}", category);
    const bool pad = storeOnPad();
    if (category & kGoldTab) {
        placeTab(GoldBase, buttonGoldBase, true);
        currentCategory = kGoldTab;
        if (title)
            title->setText(panelText(pad ? 2 : 1, kLayoutName));
        if (tableView)
            tableView->setHidden(false);
        if (adWall)
            adWall->setHidden(true);
        _pTiles.clear();
        // The overlay must go up before the products are requested: with a current cache they load
        // within the next call, which also takes the overlay down. In the other order it would
        // stay over a finished list.
        addLoadingOverlay();
        getPurchaseOptionsForGold();
        reloadTable(false);
        trackPage("MonetizationView:MoreGold");
    } else {
        placeTab(GoldBase, buttonGoldBase, false);
    }
    if (category & kExchangeTab) {
        placeTab(ExchangeBase, buttonExchangeBase, true);
        currentCategory = kExchangeTab;
        if (title)
            title->setText(UITextManager::getUITextByKey("title", "CoinExchangePopup").value_or("title"));
        if (tableView)
            tableView->setHidden(false);
        if (adWall)
            adWall->setHidden(true);
        // New tiles on each visit, so that their buttons reflect the gold the player has now.
        _pTiles = getExchangeOptionsForSilver();
        trackPage("MonetizationView:CoinExchange");
        reloadTable(false);
    } else {
        placeTab(ExchangeBase, buttonExchangeBase, false);
    }
    // The branches above have already lowered the gold and exchange tabs. On a phone the nested
    // call raises the current one again; it cannot recurse further, since currentCategory becomes
    // kFreeGoldTab only on the iPad.
    if (category & kFreeGoldTab) {
        auto& wall = OfferWallClient::sharedClient();
        if (pad) {
            placeTab(GoldFreeBase, buttonGoldFreeBase, true);
            currentCategory = kFreeGoldTab;
            if (title)
                title->setText(panelText(3, kLayoutName));
            if (tableView)
                tableView->setHidden(true);
            if (adWall) {
                adWall->setHidden(false);
                adWall->addSubview(wall.offersViewWithFrame(Rect(0, 0, 460, 540)));
            }
        } else {
            // Off the larger screen the panel keeps its tab and the wall covers the whole game: the
            // window's own points, not the scaled-down 1152-point screen the panel stands in.
            setHighlight(currentCategory);
            coverGameWithWall();
        }
        trackPage("MonetizationView:FreeGold");
        return;
    }
    placeTab(GoldFreeBase, buttonGoldFreeBase, false);
}

void MonetizationView::showActivityScrim()
{
    if (_pActivityScrim)
        _pActivityScrim->setHidden(false);
    if (_pActivityIndicator)
        _pActivityIndicator->startAnimating();
}

void MonetizationView::hideActivityScrim()
{
    if (_pActivityIndicator)
        _pActivityIndicator->stopAnimating();
    if (_pActivityScrim)
        _pActivityScrim->setHidden(true);
}

// Reloading the table alone would show the old exchange tiles with outdated buttons, so a
// notification goes through setHighlight. That calls back with false, which ends the round.
void MonetizationView::reloadTable(bool fromNotification)
{
    if (fromNotification && currentCategory == kExchangeTab) {
        setHighlight(kExchangeTab);
        return;
    }
    if (tableView)
        tableView->reloadData();
}

// With an outdated cache this only starts the request; the list fills later, when the product
// notification leads to loadProductsFromCache.
void MonetizationView::getPurchaseOptionsForGold()
{
    auto collection = ProductIDCollection::sharedInstance();
    if (collection->isCacheVersionCurrent())
        loadProductsFromCache();
    else
        collection->loadProductIds();
}

void MonetizationView::loadProductsFromCache()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto cached = ProductIDCollection::readCache();
    // No cache and an empty one both lead to a new request, though only the empty one is logged.
    // The early return leaves the loading overlay up until a later call finds products.
    if (!cached || cached->empty()) {
        if (cached)
            TRACE(kTraceWarn, "No Valid Products Returned");
        ProductIDCollection::sharedInstance()->loadProductIds();
        return;
    }
    _pTiles.clear();
    for (const auto& product : *cached) {
        if (auto tile = MonetizationTile::initWithSKProductCoder(product))
            _pTiles.push_back(std::move(tile));
    }
    // The table has to learn the new row count before it can scroll. With six products the target
    // is row 5; the check for an empty list avoids asking for row -1.
    if (tableView) {
        tableView->reloadData();
        if (!_pTiles.empty())
            tableView->scrollToRowAtIndexPath(
                IndexPath { 0, static_cast<int>(_pTiles.size()) - 1 }, TableViewScrollPosition::Top, false);
    }
    hideActivityScrim();
    if (auto panel = view()) {
        if (View* overlay = panel->viewWithTag(kLoadingOverlayTag))
            overlay->removeFromSuperview();
    }
}

// A tile whose layout fails to load is left out, so the list may have fewer than three rows.
std::vector<std::shared_ptr<MonetizationTile>> MonetizationView::getExchangeOptionsForSilver()
{
    std::vector<std::shared_ptr<MonetizationTile>> tiles;
    for (int k = 1; k <= 3; ++k) {
        if (auto tile = MonetizationTile::initWithOptionIndex(k, server()))
            tiles.push_back(std::move(tile));
    }
    return tiles;
}

// Without a player the text shows 0. The notification makes an open exchange tab rebuild itself,
// since a new balance may change which options can be afforded.
void MonetizationView::updateGold()
{
    auto player = server().user();
    if (goldText)
        goldText->setText(ViewManager::getCommaSeparatedString(player ? player->realCash() : 0));
    NotificationCenter::defaultCenter().post(MonetizationTile::kReloadTable, nullptr);
}

// No reload is posted here: the exchange buttons depend on gold, not on silver.
void MonetizationView::updateSilver()
{
    auto player = server().user();
    if (silverText)
        silverText->setText(ViewManager::getCommaSeparatedString(player ? player->ingameCash() : 0));
}

int MonetizationView::numberOfRowsInSection(TableView&, int)
{
    return static_cast<int>(_pTiles.size());
}

// A row the table already has a cell for gets that cell back. A row outside _pTiles, or a tile
// without a view, gets a blank cell, so the table always receives an object.
std::shared_ptr<TableViewCell> MonetizationView::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    if (auto visible = table.cellForRowAtIndexPath(path))
        return visible;
    if (path.row < 0 || path.row >= static_cast<int>(_pTiles.size()) || !_pTiles[path.row]->view)
        return std::make_shared<TableViewCell>();
    const auto& tile = _pTiles[path.row];
    auto cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, tile->cellIdentifier);
    cell->setFrame(tile->view->frame());
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    // A tile owns a single view, which may still sit in the cell of an earlier load; it is
    // detached there and moved to the new cell, not copied.
    tile->view->removeFromSuperview();
    cell->contentView().addSubview(tile->view);
    return cell;
}

double MonetizationView::heightForRowAtIndexPath(TableView&, const IndexPath&)
{
    return storeOnPad() ? kRowPad : kRowPhone;
}

} // namespace tessaly
