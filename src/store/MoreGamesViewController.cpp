/*
 * Shows offers in a vertical table turned on its side, so that its rows become columns. init loads
 * the layout, turns and places the table and then asks the server for offers; the answer's arrival
 * makes initFeaturedTiles read them from GameModel, build one tile for each and reload the table.
 * The table then calls back for count, row length and cells, all answered from adDataArray.
 * Because of the turn, a tile's width serves as its row's height, and each cell turns its content
 * back upright.
 */
#include "store/MoreGamesViewController.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseTableView.h"
#include "store/MoreGameTileView.h"
#include "store/XPromoGetOffersAction.h"
#include "store/XPromoOfferVO.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/TableViewCell.h"

#include <cmath>
#include <numbers>

namespace tessaly {

// Connects the layout's names to fields and methods; loadLayout in init() relies on these bindings
// being in place.
MoreGamesViewController::MoreGamesViewController()
    : BasePanel(kLayoutName)
{
    setPanelName(kClassName);
    outlet("wallpaper", wallpaper);
    outlet("featuredAdView", featuredAdView);
    outlet("adTableView", adTableView);
    action("closeMoreGames:", [this](Control&) { closeMoreGames(); });
    action("featureAdTapped:", [this](Control&) { featureAdTapped(); });
    action("adButtonTapped:", [this](Control&) { adButtonTapped(); });
}

MoreGamesViewController::~MoreGamesViewController() = default;

bool MoreGamesViewController::init()
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::init();
    if (!loadLayout(kLayoutName))
        return false;
    // Values given through setScreen before init() win; otherwise the width and the device are
    // asked for here.
    if (!m_screenGiven) {
        m_screenWidth = ViewManager::screenWidthPoints();
        m_pad = ProgramSettings::isPadDevice();
    }
    // The table and the server request need the pointer as this class, not as the base that
    // shared_from_this() gives.
    auto self = std::dynamic_pointer_cast<MoreGamesViewController>(shared_from_this());
    if (adTableView) {
        // Turned anticlockwise, the table's rows run from left to right.
        adTableView->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
        BaseTableView::prepareTable(*adTableView, self, self);
        // Only the origin changes; the size is written back as it was read after the turn.
        const Rect frame = adTableView->frame();
        adTableView->setFrame({ kStripX, kStripY, frame.size.width, frame.size.height });
    }
    if (auto root = view()) {
        // The panel covers the whole screen: the phone's is wider than the layout's iPad page.
        const Rect frame = root->frame();
        root->setFrame({ frame.origin.x, frame.origin.y, m_screenWidth, frame.size.height });
        if (auto pattern = Image::namedUncached(kWallpaper))
            root->setBackgroundColor(Color::withPattern(pattern));
        ViewManager::setCustomFont(*root);
    }
    // Asked last, when the table is ready, because the answer reloads it. init() returns true
    // without waiting, so the panel first opens without tiles.
    server().actions()->execute<XPromoGetOffersAction>(kOffersActionId, self);
    return true;
}

// The answer's value is not used; initFeaturedTiles reads the offers from GameModel.
void MoreGamesViewController::executionCompletedWithActionId(int actionId, const Value&)
{
    if (actionId == kOffersActionId)
        initFeaturedTiles();
}

void MoreGamesViewController::initFeaturedTiles()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto game = server().model<GameModel>();
    // Filled aside and moved in whole, so a second answer replaces the earlier tiles instead of
    // adding to them. The reload must follow, as the table's rows are indexes into adDataArray.
    std::vector<std::shared_ptr<MoreGameTileView>> tiles;
    for (const XPromoOfferVO& offer : XPromoOfferVO::rowsOf(game ? game->x_promo_offers : Value()))
        tiles.push_back(MoreGameTileView::initWithData(offer, server().handle()));
    TRACE_LINE(kTraceInfo, "{} cross-promotion tiles", tiles.size());
    adDataArray = std::move(tiles);
    if (adTableView)
        adTableView->reloadData();
}

void MoreGamesViewController::closeMoreGames()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto root = view();
    View* super = root ? root->superview() : nullptr;
    if (m_pad && super) {
        // The page curls up off the panel's parent while the panel goes.
        auto self = shared_from_this();
        // The block holds a shared pointer, so the panel stays alive for its close() even if
        // others let go of it first.
        View::animate(kCurlSeconds, [self] { std::static_pointer_cast<BasePanel>(self)->close(); });
        return;
    }
    close();
}

void MoreGamesViewController::featureAdTapped()
{
    TRACE_LINE(kTraceInfo, "featured game tapped");
}

void MoreGamesViewController::adButtonTapped()
{
    TRACE_LINE(kTraceInfo, "more-games button tapped");
}

// Besides counting, it moves the strip, because the number of tiles is what decides where a
// centred strip begins. The width of the first tile stands for all of them.
int MoreGamesViewController::numberOfRowsInSection(TableView&, int)
{
    const int count = static_cast<int>(adDataArray.size());
    if (count > 0 && adTableView && adDataArray.front()->view()) {
        const double tileWidth = adDataArray.front()->view()->frame().size.width;
        const Rect frame = adTableView->frame();
        // Half the screen less half the strip: with a width of 1024 and three tiles of 300, 512 -
        // 450 = 62.
        const double x = std::floor(m_screenWidth / 2) - (count * tileWidth) / 2;
        adTableView->setFrame({ x, m_pad ? 0.0 : kPhoneStripY, frame.size.width, frame.size.height });
    }
    return count;
}

// Gives the tile's width, since a row's height runs across the screen in the turned table: a tile
// of 300 by 400 takes 300. A row out of range, or a tile without a view, takes 0.
double MoreGamesViewController::heightForRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= adDataArray.size())
        return 0;
    const auto& tile = adDataArray[static_cast<std::size_t>(path.row)];
    return tile->view() ? tile->view()->frame().size.width : 0;
}

// Makes a new cell on each call and puts the tile's one view in it, turned upright inside a
// holder. A row out of range gets an empty cell, never null.
std::shared_ptr<TableViewCell> MoreGamesViewController::cellForRowAtIndexPath(TableView&, const IndexPath& path)
{
    auto cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, kCellIdentifier);
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= adDataArray.size())
        return cell;
    const auto& tile = adDataArray[static_cast<std::size_t>(path.row)];
    BaseTableView::prepareCell(*cell);
    const std::shared_ptr<View>& tileView = tile->view();
    const Rect bounds = tileView ? tileView->bounds() : Rect();
    // Width and height change places: a tile of 300 by 400 needs a cell 400 wide and 300 high, to
    // match the row height given above.
    cell->setFrame({ 0, 0, bounds.size.height, bounds.size.width });
    tile->setIndexPath(path);
    auto holder = std::make_shared<View>(Rect(0, 20, bounds.size.width, bounds.size.height));
    holder->setTag(kHolderTag);
    holder->setBackgroundColor(Color::clear());
    holder->setClipsToBounds(true);
    const Rect content = cell->contentView().bounds();
    // Centring replaces the origin given to the holder. A turn about the centre then makes the
    // upright 300 by 400 holder cover the 400 by 300 cell.
    holder->setCenter({ content.origin.x + content.size.width / 2, content.origin.y + content.size.height / 2 });
    // A quarter turn clockwise cancels the table's quarter turn anticlockwise.
    holder->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    if (tileView) {
        // After a reload the view may still sit in an earlier cell's holder, so it is taken out
        // before it joins this one.
        tileView->removeFromSuperview();
        holder->addSubview(tileView);
    }
    cell->contentView().addSubview(holder);
    return cell;
}

} // namespace tessaly
