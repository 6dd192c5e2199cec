/*
 * Runs the garden's building drawer: a row of tabs over a strip of tiles for pieces on sale or in
 * storage. A tap on a tab goes through tabTapped, a short delay, tabChosen and setHighlight, which
 * picks the category and has m_rows rebuilt from the game model or the user's inventory before the
 * table reloads. Tiles are made when their cells are asked for and then kept in the rows. The
 * bottom bar holds the last tab and row. The back and edit buttons both save that place and have
 * the host release the drawer.
 */
#include "garden/hud/BuildingDrawerController.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "garden/hud/BuildingDrawerTile.h"
#include "garden/hud/IBuildingDrawerHost.h"
#include "garden/hud/ISOBottomHudController.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/Utils.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "store/EnergyTile.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <algorithm>
#include <numbers>

namespace tessaly {

namespace {

std::string drawerPanelText(int key)
{
    return BasePanel::panelText(key, BuildingDrawerController::kLayoutName);
}

// A missing field reads as 0, the same as a written "0", so one comparison with 0 covers both.
int drawerNumber(const std::optional<std::string>& text)
{
    return text ? intValueOf(Value(*text)) : 0;
}

void showView(const std::shared_ptr<View>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

// Off the iPad the tiles and the energy offer are drawn 1.2 times larger.
void scaleTileView(View& view)
{
    // The origin stays and the size grows, so 100 by 200 becomes 120 by 240. What lies inside is
    // not touched here; callers follow up with ViewManager::resetPositionsForView and the same
    // factor.
    const Rect frame = view.frame();
    view.setFrame({ frame.origin,
        { frame.size.width * BuildingDrawerController::kWideScale,
            frame.size.height * BuildingDrawerController::kWideScale } });
}

} // namespace

const std::vector<BuildingDrawerController::Tab>& BuildingDrawerController::tabs()
{
    using D = BuildingDrawerController;
    // Each entry holds the tab's bit, its button, highlight and container, the category it lists
    // and the key of its title text. Bit and category are separate numbers: the building tab is
    // bit 2, lists category 7 and takes title text 6. The bits are powers of two because
    // setHighlight tests them with a mask.
    static const std::vector<Tab> table = {
        { 1, &D::buttonArtifact, &D::btnArtifactBase, &D::ArtifactBase, 1, 5 },
        { 2, &D::buttonBuilding, &D::btnBuildingBase, &D::BuildingBase, 7, 6 },
        { 4, &D::buttonDecoration, &D::btnDecorationBase, &D::DecorationBase, 8, 7 },
        { 8, &D::buttonWonders, &D::btnWondersBase, &D::WondersBase, 2, 8 },
        { 16, &D::buttonPaths, &D::btnPathsBase, &D::PathsBase, 6, 9 },
        { 32, &D::buttonExpansion, &D::btnExpansionBase, &D::ExpansionBase, 4, 10 },
        { 64, &D::buttonInventory, &D::btnInventoryBase, &D::InventoryBase, kInventoryCategory, 11 },
    };
    return table;
}

BuildingDrawerController::BuildingDrawerController(
    std::weak_ptr<ViewManager> views, std::weak_ptr<IBuildingDrawerHost> host)
    : m_views(std::move(views))
    , m_host(std::move(host))
{
    // The names are bound in the constructor because init then hands this object to the layout
    // loader.
    outlet("view", m_view);
    outlet("drawerView", m_drawerView);
    outlet("title", title);
    outlet("titleImage", titleImage);
    outlet("wallpaper", wallpaper);
    outlet("maximumGridText", maximumGridText);
    outlet("inventorySendGiftsButton", inventorySendGiftsButton);
    outlet("inventoryEmptyLabel", inventoryEmptyLabel);
    outlet("m_back", m_back);
    outlet("m_edit", m_edit);
    const std::pair<const char*, std::shared_ptr<Button>*> buttons[] = { { "buttonArtifact", &buttonArtifact },
        { "buttonBuilding", &buttonBuilding }, { "buttonDecoration", &buttonDecoration },
        { "buttonWonders", &buttonWonders }, { "buttonPaths", &buttonPaths }, { "buttonExpansion", &buttonExpansion },
        { "buttonInventory", &buttonInventory } };
    for (const auto& [name, slot] : buttons)
        outlet(name, *slot);
    const std::pair<const char*, std::shared_ptr<ImageView>*> highlights[] = { { "btnArtifactBase", &btnArtifactBase },
        { "btnBuildingBase", &btnBuildingBase }, { "btnDecorationBase", &btnDecorationBase },
        { "btnWondersBase", &btnWondersBase }, { "btnPathsBase", &btnPathsBase },
        { "btnExpansionBase", &btnExpansionBase }, { "btnInventoryBase", &btnInventoryBase } };
    for (const auto& [name, slot] : highlights)
        outlet(name, *slot);
    const std::pair<const char*, std::shared_ptr<View>*> containers[] = { { "ArtifactBase", &ArtifactBase },
        { "BuildingBase", &BuildingBase }, { "DecorationBase", &DecorationBase }, { "WondersBase", &WondersBase },
        { "PathsBase", &PathsBase }, { "ExpansionBase", &ExpansionBase }, { "InventoryBase", &InventoryBase } };
    for (const auto& [name, slot] : containers)
        outlet(name, *slot);
    const std::pair<const char*, int> tabActions[] = { { "buttonArtifactTapped", 1 }, { "buttonBuildingTapped", 2 },
        { "buttonDecorationTapped", 4 }, { "buttonWondersTapped", 8 }, { "buttonPathsTapped", 16 },
        { "buttonExpansionTapped", 32 }, { "buttonInventoryTapped", 64 } };
    // The bit is copied into the handler, as tabActions is gone once the constructor returns.
    for (const auto& [name, bit] : tabActions)
        action(name, [this, bit = bit](Control&) { tabTapped(bit); });
    action("buttonBackTapped", [this](Control&) { buttonBackTapped(); });
    action("buttonEditTapped", [this](Control&) { buttonEditTapped(); });
    action("buttonGiftTapped", [this](Control&) { buttonGiftTapped(); });
}

BuildingDrawerController::~BuildingDrawerController()
{
    // Taken out of the member first, so the callback runs from a local variable.
    if (auto teardown = std::move(onTeardown))
        teardown();
}

std::shared_ptr<BuildingDrawerController> BuildingDrawerController::create(
    std::weak_ptr<ViewManager> views, std::weak_ptr<IBuildingDrawerHost> host)
{
    auto drawer = std::make_shared<BuildingDrawerController>(std::move(views), std::move(host));
    // The result is not passed on: the caller gets a drawer even when the layout fails to load,
    // since init then supplies plain views.
    drawer->init();
    return drawer;
}

bool BuildingDrawerController::onPad() const
{
    auto host = m_host.lock();
    // With no host left, the drawer keeps to the iPad measures.
    return !host || host->iPad();
}

bool BuildingDrawerController::init()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    // A failed load and a layout without the two main views end alike: the cause is logged and
    // plain views take the empty places, because the rest of the class uses m_view and
    // m_drawerView without testing them.
    if (!loaded || !m_view || !m_drawerView) {
        ConsoleLog::error(loaded ? std::string("the layout BuildDrawer lacks its views") : loaded.error());
        if (!m_view)
            m_view = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
        if (!m_drawerView) {
            m_drawerView = std::make_shared<View>(Rect { 0, 0, 1024, 250 });
            m_view->addSubview(m_drawerView);
        }
    }
    m_view->setAccessibilityIdentifier(kAccessibilityId);
    // The drawer spans the screen (1152 points off the iPad): its panel widens, the edit button keeps
    // to the right edge.
    if (!onPad()) {
        const Size screen { ViewManager::kWideScreenWidth, m_view->frame().size.height };
        m_view->setFrame({ m_view->frame().origin, screen });
    }
    // The strip stands on the panel at the foot of drawerView (which spans the screen so the
    // slide moves the whole drawer); a layout without that panel keeps the strip in drawerView.
    View* panel = m_drawerView.get();
    if (View* strip = m_drawerView->viewWithTag(kTableTag); strip && strip->superview())
        panel = strip->superview();
    if (initializeTableView(*panel) && !onPad()) {
        // The enlarged tiles fill the panel from its top edge across the whole screen; the tab's
        // title moves to the panel's foot, between the back and edit buttons, where no tile lies.
        const Rect frame = tableView()->frame();
        tableView()->setFrame({ 0, 0, ViewManager::kWideScreenWidth, frame.size.height * kWideScale });
        const double foot = m_back ? m_back->frame().origin.y : frame.size.height * kWideScale + 12;
        // Without the buttons, 190 points stay free at either side. At a width of 1152 the title
        // area then runs from 190 to 962: the picture takes the first 34 points, and the label
        // starts at 230 and is 732 wide, so it ends at 962 again.
        const double left = m_back ? m_back->frame().maxX() + 20 : 190;
        const double right = m_edit ? m_edit->frame().minX() - 20 : ViewManager::kWideScreenWidth - 190;
        if (titleImage)
            titleImage->setFrame({ left, foot + 8, 34, 34 });
        if (title)
            title->setFrame({ left + 40, foot, right - left - 40, 50 });
    }
    ViewManager::setCustomFontAndShadow(*m_view);
    if (wallpaper)
        if (auto paper = Utils::UIImageNotCached(kWallpaper))
            wallpaper->setBackgroundColor(Color::withPattern(paper));
    // Sets the starting state only. No rows are built here; they come with the first call of
    // setHighlight or setNewBuildingType.
    drawerType = kShopList;
    currentTab = 1;
    hideInvenoryEmptyUI();
    if (m_back)
        m_back->setText(drawerPanelText(1));
    if (m_edit)
        m_edit->setText(drawerPanelText(2));
    if (maximumGridText)
        maximumGridText->setText(drawerPanelText(15));
    if (inventorySendGiftsButton)
        inventorySendGiftsButton->setTitle(drawerPanelText(4));
    if (inventoryEmptyLabel)
        inventoryEmptyLabel->setText(drawerPanelText(16));
    // Tells whether the layout loaded. Views that had to be supplied for a layout that did load do
    // not make it false.
    return static_cast<bool>(loaded);
}

void BuildingDrawerController::setEnergyTile(std::shared_ptr<View> tile)
{
    m_energyTileView = std::move(tile);
    // Clearing the view lets its EnergyTile go with it; setting another view leaves the EnergyTile
    // as it is.
    if (!m_energyTileView)
        m_energyTile.reset();
}

void BuildingDrawerController::setTableScrollEnabled(bool on)
{
    // Stored as well as applied, so the choice is not lost when there is no table yet.
    m_tableScrollEnabled = on;
    if (tableView())
        tableView()->setScrollEnabled(on);
}

// ---- Tabs

void BuildingDrawerController::tabTapped(int tab)
{
    auto views = m_views.lock();
    // Covers the drawer until the new list stands; tabChosen finds the overlay by its tag and
    // removes it. The delay below gives the run loop a turn to draw it before the rebuild starts.
    if (const auto& garden = views ? views->isoLayer() : nullptr)
        views->addOverlayViewWithRect(m_view->frame(), *garden, kTabOverlayTag);
    // The drawer may be closed during the delay. A weak pointer neither keeps it alive nor lets
    // the callback reach a destroyed object.
    std::weak_ptr<BaseTableView> weak = weak_from_this();
    (void)RunLoop::main().performAfterDelay(kDeferSeconds, [weak, tab] {
        if (auto self = std::static_pointer_cast<BuildingDrawerController>(weak.lock()))
            self->tabChosen(tab);
    });
}

void BuildingDrawerController::tabChosen(int tab)
{
    auto host = m_host.lock();
    // In the tutorial, choosing the artifact tab counts as a step; the other tabs post nothing.
    if (tab == kArtifactTab && host && host->isTutorialMode())
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, kArtifactTutorialStep }, { names::kStepModeKey, 1 } }));
    // The bottom bar keeps the drawer's place; it is the garden session's, made on first ask (by its
    // accessor), and the drawer, which the scene coordinator makes, must not make it sooner.
    ISOBottomHudController::getSharedInstance()->lastRowVisitedAtBuildDrawer = 0;
    // Must follow the reset of the row above: it ends in resetTableView, which reads that row and
    // would otherwise select the place left in the previous tab.
    setHighlight(tab);
    auto views = m_views.lock();
    if (const auto& garden = views ? views->isoLayer() : nullptr)
        if (View* overlay = garden->viewWithTag(kTabOverlayTag); overlay && overlay != garden.get())
            overlay->removeFromSuperview();
}

void BuildingDrawerController::setHighlight(int tab)
{
    // Hidden first for whichever tab comes; getInventoryData, reached at the end of this method,
    // shows it again if the storage is empty.
    hideInvenoryEmptyUI();
    currentTab = tab;
    // Called before the category and the rows change, so a listener sees the new currentTab beside
    // the old list.
    if (onTabChanged)
        onTabChanged(tab);
    ISOBottomHudController::getSharedInstance()->lastTabVisited = tab;
    // The tabs rest on the panel's top edge on every device: the wide layout's panel starts where
    // the pad's does, so a lower rest would put them over the tiles.
    const double base = kPadTabTop;
    for (const Tab& t : tabs()) {
        // Tab 4 matches just the entry with bit 4. A value with several bits would raise several
        // tabs, and the last match would decide the category: 3 raises the first two and lists
        // category 7.
        const bool selected = (tab & t.bit) != 0;
        if (const auto& highlight = this->*t.highlight)
            highlight->setHighlighted(selected);
        if (const auto& container = this->*t.container) {
            const Rect frame = container->frame();
            // The height is worked out from the fixed base, not from the present frame, so
            // repeated taps on a tab do not lift it further.
            container->setFrame(
                { frame.origin.x, selected ? base - kSelectedTabRise : base, frame.size.width, frame.size.height });
        }
        if (!selected)
            continue;
        if (titleImage && this->*t.button)
            titleImage->setImage((this->*t.button)->currentImage());
        currentCategory = t.category;
        if (title)
            title->setText(drawerPanelText(t.titleKey));
        if (t.bit == kInventoryTab)
            showView(maximumGridText, false);
    }
    // Sent after the loop, because the page is named by the title text that the loop sets.
    if (auto host = m_host.lock())
        host->trackPageview(title ? title->text() : std::string());
    setNewBuildingType(currentCategory);
}

void BuildingDrawerController::setNewBuildingType(int category)
{
    currentCategory = category;
    initBuildingInfo();
}

void BuildingDrawerController::initBuildingInfo()
{
    // The tiles live in the rows, so this drops them too; the new list makes its own.
    m_rows.clear();
    if (currentCategory == kInventoryCategory)
        getInventoryData();
    else
        getDecorationData();
}

// ---- Lists

void BuildingDrawerController::getDecorationData()
{
    auto models = server().models();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    const GameModel::DecorationList* ofKind
        = game ? game->getDecorationDataWithKind(std::to_string(currentCategory)) : nullptr;
    std::vector<std::shared_ptr<DecorationVO>> definitions;
    // Copied, so that sorting leaves the game model's list in its own order.
    if (ofKind)
        definitions = *ofKind;
    std::stable_sort(definitions.begin(), definitions.end(),
        [](const auto& a, const auto& b) { return DecorationVO::displaysBefore(*a, *b); });
    if (definitions.empty()) {
        // An empty strip rather than the previous tab's tiles.
        m_rows.clear();
        drawerType = kShopList;
        showView(maximumGridText, false);
        resetTableView();
        return;
    }
    showView(maximumGridText, false);
    auto host = m_host.lock();
    const IBuildingDrawerHost::GridSize grid = host ? host->gardenGridSize() : IBuildingDrawerHost::GridSize {};
    std::vector<Row> rows;
    int expansions = 0;
    for (const auto& definition : definitions) {
        // Leaves out pieces without a definition, without a kind or not offered in the shop.
        if (!definition || drawerNumber(definition->kind) == 0 || drawerNumber(definition->available_in_shop) == 0)
            continue;
        if (drawerNumber(definition->kind) == BuildingDrawerTile::kKindExpansion) {
            const int w = definition->m_width, h = definition->m_height;
            // An expansion is listed when it is the next size up in both directions. For a garden
            // of 12 by 10, 13 by 11 passes, while 14 by 11 fails because 14 is not below 12 + 2.
            if (!(grid.width < w && w < grid.width + 2 && grid.height < h && h < grid.height + 2))
                continue;
            ++expansions;
        }
        // A shop row has no count and no level, and its tile stays null until its cell is asked
        // for.
        rows.push_back(Row { definition, std::nullopt, std::nullopt, nullptr });
    }
    // The note about the largest garden appears on the expansion tab alone, and there just when no
    // larger size was listed.
    showView(maximumGridText, currentCategory == BuildingDrawerTile::kKindExpansion && expansions == 0);
    m_rows = std::move(rows);
    drawerType = kShopList;
    resetTableView();
}

void BuildingDrawerController::getInventoryData()
{
    auto models = server().models();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    auto user = server().user();
    std::vector<Row> rows;
    if (user && game) {
        // A group of equal pieces becomes one row. Its first piece gives the definition and the
        // stage, its size gives the count: three pieces at stage 2 are stored as "3" and "2".
        for (const auto& [key, group] : user->getAllInventoryDataGrouped()) {
            if (group.empty() || !group.front())
                continue;
            const auto& first = group.front();
            auto definition = game->getDecorationWithDid(intValueOf(Value(first->didText())));
            if (!definition || !definition->kind || !definition->available_in_shop) {
                TRACE_LINE(kTraceInfo, "stored piece {} has no definition: left out", key);
                continue;
            }
            rows.push_back(Row { definition, std::to_string(group.size()), std::to_string(first->cur_stage), nullptr });
        }
    }
    // Energy cans count as contents. With no stored pieces but one can, the strip shows the energy
    // tile and the empty note stays hidden.
    if (rows.empty() && (!user || user->energyCans() == 0))
        showInvenoryEmptyUI();
    // Set before the reload, since showsEnergyTile reads it when the table asks for its number of
    // rows.
    drawerType = kInventoryList;
    m_rows = std::move(rows);
    resetTableView();
}

// When this is true, the energy tile takes table row 0 and the records move down by one, so table
// row 3 is m_rows[2]. The row count, tileAtRow and cellForRowAtIndexPath all rest on this test and
// have to agree.
bool BuildingDrawerController::showsEnergyTile() const
{
    auto user = server().user();
    return drawerType == kInventoryList && user && user->energyCans() >= 1;
}

void BuildingDrawerController::resetTableView()
{
    if (!tableView())
        return;
    tableView()->reloadData();
    // Without records there is no remembered place to return to, so nothing is selected, even if
    // the energy tile is shown.
    if (m_rows.empty())
        return;
    // The remembered row may come from a longer list: row 9 with 4 records falls back to 0.
    int row = ISOBottomHudController::getSharedInstance()->lastRowVisitedAtBuildDrawer;
    if (row >= int(m_rows.size()) || row < 0)
        row = 0;
    // Position Top also scrolls the row to the start of the strip, without animation.
    tableView()->selectRowAtIndexPath(IndexPath::forRow(row), false, TableViewScrollPosition::Top);
}

void BuildingDrawerController::showInvenoryEmptyUI()
{
    showView(inventoryEmptyLabel, true);
    showView(inventorySendGiftsButton, true);
}

void BuildingDrawerController::hideInvenoryEmptyUI()
{
    showView(inventoryEmptyLabel, false);
    showView(inventorySendGiftsButton, false);
}

// ---- Rows and cells

int BuildingDrawerController::numberOfRowsInSection(TableView&, int)
{
    return int(m_rows.size()) + (showsEnergyTile() ? 1 : 0);
}

double BuildingDrawerController::heightForRowAtIndexPath(TableView&, const IndexPath&)
{
    // The rows follow one another along the strip, so the height of a row is the width of a tile.
    return onPad() ? kPadTileWidth : kWideTileWidth;
}

std::shared_ptr<BuildingDrawerTile> BuildingDrawerController::tileAtRow(int row) const
{
    const int record = row - (showsEnergyTile() ? 1 : 0);
    // The energy row gives -1 here and so returns null. A row whose tile has not been made yet
    // returns null as well, which callers must expect.
    if (record < 0 || record >= int(m_rows.size()))
        return nullptr;
    return m_rows[std::size_t(record)].tile;
}

std::shared_ptr<TableViewCell> BuildingDrawerController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    const bool pad = onPad();
    const bool energy = showsEnergyTile();
    if (energy && path.row == 0) {
        // Made anew each time the cell is asked for, unlike the record tiles, which their rows
        // keep.
        m_energyTile = EnergyTile::initWithNibName(m_views);
        m_energyTileView = m_energyTile ? m_energyTile->view : nullptr;
        if (!m_energyTile)
            return std::make_shared<TableViewCell>();
        if (!pad) {
            scaleTileView(*m_energyTileView);
            ViewManager::resetPositionsForView(*m_energyTileView, kWideScale);
        }
        ViewManager::setCustomFontAndShadow(*m_view);
        auto cell = holderCell(table, kEnergyCellIdentifier, m_energyTileView);
        const std::string caption = drawerPanelText(12);
        if (m_energyTile->buyButton)
            m_energyTile->buyButton->setTitle(caption);
        if (m_energyTile->buyButtonLabel)
            m_energyTile->buyButtonLabel->setText(caption);
        // The amount label shows how many cans the user holds, not a price, so the currency
        // picture is hidden.
        showView(m_energyTile->currencyImageView, false);
        m_energyTile->mode = EnergyTile::Mode::Can;
        std::weak_ptr<BaseTableView> drawer = weak_from_this();
        // Once the cans are used up, showsEnergyTile turns false and the reload takes row 0 away.
        // The weak pointer covers a tile that outlives the drawer.
        m_energyTile->onLastCanUsed = [drawer] {
            if (auto self = std::static_pointer_cast<BuildingDrawerController>(drawer.lock()))
                self->resetTableView();
        };
        // The user can be read without a test because showsEnergyTile has already required one.
        if (m_energyTile->amountLabel)
            m_energyTile->amountLabel->setText(std::to_string(server().user()->energyCans()));
        return cell;
    }
    const int record = path.row - (energy ? 1 : 0);
    if (record < 0 || record >= int(m_rows.size()))
        return std::make_shared<TableViewCell>();
    Row& row = m_rows[std::size_t(record)];
    // Made once and kept in the row, so scrolling away and back brings the same tile. A tile that
    // could not be made is not kept, and the next request tries again.
    if (!row.tile) {
        auto tile = BuildingDrawerTile::initWithDecorationInfo(row.building, m_views, m_host);
        if (!tile)
            return std::make_shared<TableViewCell>();
        if (!pad) {
            // The faces grow with everything on them, so their buttons stay inside them, where
            // a finger reaches them.
            scaleTileView(*tile->view());
            ViewManager::resetPositionsForView(*tile->view(), kWideScale);
        }
        tile->tileIndex = path.row;
        // A shop row carries no level and starts at 0. Pieces that are not upgradable keep the
        // level the tile was made with.
        if (row.building && drawerNumber(row.building->is_upgradable) > 0)
            tile->m_currentLevel = row.level ? intValueOf(Value(*row.level)) : 0;
        tile->loadTileDataWithNumberOfInstances(row.numbers);
        if (drawerType == kInventoryList) {
            const std::string count = row.numbers.value_or("");
            const std::string stage = row.level.value_or("");
            // An is_upgradable of exactly 1 gives the count alone, such as "x3". Otherwise panel
            // text 13 and the stage come first, so stage 2 with three pieces reads as that text
            // followed by " 2 x3".
            const bool single
                = row.building && row.building->is_upgradable && intValueOf(Value(*row.building->is_upgradable)) == 1;
            tile->dressForInventory(
                drawerPanelText(12), single ? "x" + count : drawerPanelText(13) + " " + stage + " x" + count);
        }
        row.tile = tile;
    }
    return holderCell(table, row.tile->cellIdentifier(), row.tile->view());
}

void BuildingDrawerController::willDisplayCell(TableView&, TableViewCell&, const IndexPath& path)
{
    // The picture is loaded when the row is about to show, not when the tile is made, so building
    // a cell does not wait for it. The energy row has no tile here and is passed over.
    if (auto tile = tileAtRow(path.row))
        tile->loadTileImage();
}

// ---- Remembering and closing

void BuildingDrawerController::rememberLastBuildingVisited()
{
    auto bar = ISOBottomHudController::getSharedInstance();
    const auto visible = tableView() ? tableView()->indexPathsForVisibleRows() : std::vector<IndexPath> {};
    if (!visible.empty()) {
        // Takes the lowest visible row without relying on the order of the list: 5, 3 and 4 give
        // 3.
        bar->lastRowVisitedAtBuildDrawer
            = std::min_element(visible.begin(), visible.end(), [](auto& a, auto& b) { return a.row < b.row; })->row;
        bar->lastTabVisited = currentTab;
    } else {
        // With no row visible there is no place to keep, so the next visit starts at the first tab
        // and row.
        bar->lastRowVisitedAtBuildDrawer = 0;
        bar->lastTabVisited = 1;
    }
}

void BuildingDrawerController::buttonBackTapped()
{
    // Both closing buttons share this flag. Without it a second tap, or a tap on edit during the
    // slide, would close and release the drawer twice.
    if (m_closing)
        return;
    m_closing = true;
    auto host = m_host.lock();
    if (host)
        host->playSound(sounds::kClosePopup);
    std::weak_ptr<BaseTableView> weak = weak_from_this();
    // The duration, the stop callback and the new frame belong between begin and commit. A frame
    // set outside the pair would jump, and the closing goes on in animateFinished, which the stop
    // callback calls.
    View::beginAnimations(kCloseAnimation);
    View::setAnimationDuration(kCloseSeconds);
    View::setAnimationDidStop([weak](const std::string&, bool, const Value&) {
        if (auto self = std::static_pointer_cast<BuildingDrawerController>(weak.lock()))
            self->animateFinished();
    });
    const Size size = m_view->frame().size;
    // Slides the drawer down by the height of its panel view: a panel of 250 points puts the top
    // at 250.
    m_view->setFrame({ { 0, m_drawerView->frame().size.height }, size });
    View::commitAnimations();
    if (host && !host->iPad())
        host->zoom(kWideCloseZoom);
}

void BuildingDrawerController::animateFinished()
{
    // releaseBuildingDrawer may drop the last owner while this method still has work to do, so the
    // drawer holds itself until the end.
    auto keep = shared_from_this();
    NotificationCenter::defaultCenter().post(names::kResetModes, this);
    setEnergyTile(nullptr);
    // The place is read while the table still stands in the view tree, before the view is removed.
    rememberLastBuildingVisited();
    m_view->removeFromSuperview();
    auto host = m_host.lock();
    if (host)
        host->releaseBuildingDrawer();
    ISOBottomHudController::getSharedInstance()->showBottomHud();
    if (host)
        host->setTapMeBannerVisibility(true);
}

void BuildingDrawerController::buttonEditTapped()
{
    if (m_closing)
        return;
    m_closing = true;
    // The button's handler holds a bare this, so nothing else is sure to keep the drawer alive
    // once the host lets go of it.
    auto keep = shared_from_this();
    auto host = m_host.lock();
    if (host)
        host->playSound(sounds::kButtonClickYes);
    // Edit closes at once, without the slide, and unlike the back button it does not call for the
    // bottom bar.
    NotificationCenter::defaultCenter().post(ModeManager::kEditModeInitiated);
    setEnergyTile(nullptr);
    rememberLastBuildingVisited();
    m_view->removeFromSuperview();
    if (host) {
        host->releaseBuildingDrawer();
        host->setTapMeBannerVisibility(true);
    }
}

void BuildingDrawerController::buttonGiftTapped()
{
    // The drawer stays open under the popup, so neither m_closing nor the remembered place
    // changes.
    if (auto host = m_host.lock())
        host->playSound(sounds::kWindowOpen);
    if (auto views = m_views.lock())
        views->showSocialPopup(Value::dictionary({ { "index", kSocialGiftsTab } }));
}

ServerSession& BuildingDrawerController::server() const
{
    // Looked up through the weak view manager at each call, so the drawer holds no session pointer
    // of its own.
    return ViewManager::serverOf(m_views);
}

} // namespace tessaly
