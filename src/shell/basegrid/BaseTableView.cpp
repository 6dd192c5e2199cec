/*
 * Makes a horizontal strip from a vertical table by turning the table a quarter anticlockwise and
 * turning a holder view inside each cell back again. initializeTableView has to succeed first,
 * since it connects the table to this object; after that a row number is used directly as an index
 * into m_tiles for counts, widths, cells and loading. Cells are recycled through the table's reuse
 * queue, while the views they show belong to the tiles and move from holder to holder.
 */
#include "shell/basegrid/BaseTableView.h"

#include "foundation/ConsoleLog.h"
#include "shell/basegrid/BaseTileView.h"
#include "ui/Color.h"
#include "ui/View.h"

#include <numbers>

namespace tessaly {

std::shared_ptr<TableView> BaseTableView::findTable(View& container)
{
    // Looks at direct subviews only. A view that has the tag but is no TableView is passed over
    // and the search goes on.
    for (const auto& subview : container.subviews())
        if (subview->tag() == kTableTag)
            if (auto table = std::dynamic_pointer_cast<TableView>(subview))
                return table;
    ConsoleLog::error(kInvalidTable);
    return nullptr;
}

void BaseTableView::prepareTable(TableView& table, const std::shared_ptr<TableViewDataSource>& source,
    const std::shared_ptr<TableViewDelegate>& delegate)
{
    table.setBackgroundColor(Color::clear());
    if (table.backgroundView())
        table.backgroundView()->setBackgroundColor(Color::clear());
    table.setDelegate(delegate);
    table.setDataSource(source);
    table.setSeparatorStyle(TableViewCellSeparatorStyle::None);
}

void BaseTableView::prepareCell(TableViewCell& cell)
{
    cell.contentView().setFrame(cell.bounds());
    cell.setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell.setIndentationWidth(0);
    cell.setIndentationLevel(0);
    cell.setBackgroundColor(Color::clear());
    cell.contentView().setBackgroundColor(Color::clear());
}

bool BaseTableView::initializeTableView(View& container)
{
    m_tableView = findTable(container);
    if (!m_tableView)
        return false;
    // Turned anticlockwise, the table's rows run from left to right.
    m_tableView->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    // shared_from_this requires that a shared_ptr already owns this object, so this cannot be
    // called from a constructor.
    prepareTable(*m_tableView, shared_from_this(), shared_from_this());
    // Read after the turn and written back with the same size, so this step changes just the
    // origin.
    const Rect frame = m_tableView->frame();
    m_tableView->setFrame({ 0, kTableTop, frame.size.width, frame.size.height });
    return true;
}

BaseTileView* BaseTableView::tileAt(const IndexPath& path) const
{
    // A row outside m_tiles gives null, which the callers turn into a zero height, a plain cell or
    // no load.
    if (path.row < 0 || std::size_t(path.row) >= m_tiles.size())
        return nullptr;
    return m_tiles[std::size_t(path.row)].get();
}

int BaseTableView::numberOfRowsInSection(TableView&, int)
{
    return int(m_tiles.size());
}

double BaseTableView::heightForRowAtIndexPath(TableView&, const IndexPath& path)
{
    // The table is turned: a row's height is its tile's width.
    const BaseTileView* tile = tileAt(path);
    return tile && tile->view() ? tile->view()->frame().size.width : 0;
}

void BaseTableView::willDisplayCell(TableView&, TableViewCell&, const IndexPath& path)
{
    // dataLoaded is not consulted here, so an override of loadTileData must itself cope with being
    // called again for the same tile.
    if (BaseTileView* tile = tileAt(path))
        tile->loadTileData();
}

std::shared_ptr<TableViewCell> BaseTableView::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    BaseTileView* tile = tileAt(path);
    if (!tile)
        return std::make_shared<TableViewCell>();
    tile->setIndexPath(path);
    return holderCell(table, tile->cellIdentifier(), tile->view());
}

std::shared_ptr<TableViewCell> BaseTableView::holderCell(
    TableView& table, const std::string& identifier, const std::shared_ptr<View>& tileView)
{
    if (auto cell = table.dequeueReusableCellWithIdentifier(identifier)) {
        // A reused cell keeps the frame and holder size of the tile it was made for, so tiles that
        // share an identifier need the same size.
        if (View* holder = cell->contentView().viewWithTag(kHolderTag)) {
            if (!holder->subviews().empty()) {
                // Holds its own reference, because removal drops the holder's one while the view
                // is still in use.
                const std::shared_ptr<View> previous = holder->subviews().front();
                previous->removeFromSuperview();
            }
            if (tileView)
                holder->addSubview(tileView);
        }
        return cell;
    }
    const Size tileSize = tileView ? tileView->frame().size : Size {};
    auto cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
    const Rect frame = cell->frame();
    // Width and height are swapped for the turned table: a tile 100 wide and 60 high gets a cell
    // 63 wide and 103 high, and a holder of 103 by 63 that covers the cell once turned.
    cell->setFrame({ frame.origin.x, frame.origin.y, tileSize.height + kCellMargin, tileSize.width + kCellMargin });
    // Must follow setFrame: it copies the cell's bounds to the content view, whose bounds then
    // centre the holder.
    prepareCell(*cell);
    auto holder = std::make_shared<View>(Rect { 0, 0, tileSize.width + kCellMargin, tileSize.height + kCellMargin });
    holder->setTag(kHolderTag);
    holder->setBackgroundColor(Color::clear());
    holder->setClipsToBounds(true);
    // Turned back clockwise, the tile stands upright in the turned table.
    holder->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    const Rect content = cell->contentView().bounds();
    holder->setCenter({ content.origin.x + content.size.width / 2, content.origin.y + content.size.height / 2 });
    if (tileView)
        holder->addSubview(tileView);
    cell->contentView().addSubview(holder);
    return cell;
}

} // namespace tessaly
