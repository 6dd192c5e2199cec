/*
 * Shows a flat list of data items as table rows of several tiles each. Setup stores the measures
 * and makes the grid the table's data source and delegate; the table then asks for the row count
 * and for each row's cell. Item and place are tied by item = row * tiles per row + column, and a
 * tile's view carries the tag kTileTagBase + item. A recycled cell keeps its tile objects, which
 * get new data instead of being made again.
 */
#include "shell/basegrid/BaseGridView.h"

#include "foundation/ConsoleLog.h"
#include "shell/basegrid/BaseGridCellView.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "shell/basegrid/BaseTableView.h"
#include "ui/View.h"

#include <cstdio>

namespace tessaly {

// Shares the width the tiles leave among the gaps, one before each tile and one after the last.
// Three tiles of 200 in 680 leave 80 for four gaps, so 20 each; integer division drops a
// remainder.
std::int32_t BaseGridView::gapFor(int subTilesCount, int tileWidth, int gridWidth)
{
    return (gridWidth - subTilesCount * tileWidth) / (subTilesCount + 1);
}

bool BaseGridView::initializeTableView(
    View& container, int subTilesCount, int tileWidth, int gridWidth, int gridHeight, std::string tileClassName)
{
    // Without a table in the container the grid's fields other than the table stay as they were.
    // The grid must already be owned by a shared_ptr, since shared_from_this is called below.
    m_tableView = BaseTableView::findTable(container);
    if (!m_tableView)
        return false;
    m_gridGap = gapFor(subTilesCount, tileWidth, gridWidth);
    BaseTableView::prepareTable(*m_tableView, shared_from_this(), shared_from_this());
    m_numSubTilesPerRow = subTilesCount;
    m_cellIdentifier = kCellIdentifier;
    m_gridRowWidth = gridWidth;
    m_gridRowHeight = gridHeight;
    m_tileClassName = std::move(tileClassName);
    m_tableView->setRowHeight(gridHeight);
    return true;
}

int BaseGridView::numberOfRowsInSection(TableView&, int)
{
    // Guards the division below, so a grid not yet set up has no rows.
    if (m_numSubTilesPerRow <= 0)
        return 0;
    const int items = int(m_tiles.size());
    // A partly filled last row counts too: 7 items at 3 per row give 2 + 1 = 3 rows.
    return items / m_numSubTilesPerRow + (items % m_numSubTilesPerRow ? 1 : 0);
}

double BaseGridView::heightForRowAtIndexPath(TableView& table, const IndexPath&)
{
    return table.rowHeight();
}

void BaseGridView::removeTagged(BaseGridCellView& cell, int tag)
{
    if (View* tagged = cell.contentView().viewWithTag(tag))
        tagged->removeFromSuperview();
}

void BaseGridView::place(BaseGridCellView& cell, BaseGridTileView& tile, int item, int column)
{
    if (!tile.view())
        return;
    // The view's own width sets the step and its y is kept. With width 200 and gap 20, column 1
    // starts at 200 + 2 * 20 = 240.
    const Rect frame = tile.view()->frame();
    tile.view()->setFrame({ frame.size.width * column + double(m_gridGap) * (column + 1), frame.origin.y,
        frame.size.width, frame.size.height });
    cell.contentView().addSubview(tile.view());
    (void)item;
}

std::shared_ptr<BaseGridTileView> BaseGridView::makeTile(BaseGridCellView& cell, int item, int row, int column)
{
    auto tile = BaseGridTileView::registry().create(m_tileClassName);
    if (!tile)
        return nullptr;
    // Manager, data and indices are set before laoadTileData runs, so a tile class can read them
    // there.
    tile->setViews(m_tileViews);
    tile->setData(m_tiles[std::size_t(item)]);
    tile->setRowIndex(row);
    tile->setColIndex(column);
    if (tile->view())
        tile->view()->setTag(kTileTagBase + item);
    place(cell, *tile, item, column);
    tile->laoadTileData();
    return tile;
}

std::shared_ptr<TableViewCell> BaseGridView::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    const int row = path.row;
    const int count = int(m_tiles.size());
    auto reused
        = std::dynamic_pointer_cast<BaseGridCellView>(table.dequeueReusableCellWithIdentifier(m_cellIdentifier));
    if (!reused) {
        auto cell = std::make_shared<BaseGridCellView>(TableViewCell::Style::Default, m_cellIdentifier);
        const Rect frame = cell->frame();
        cell->setFrame({ frame.origin.x, frame.origin.y, double(m_gridRowWidth), double(m_gridRowHeight + m_gridGap) });
        BaseTableView::prepareCell(*cell);
        for (int column = 0; column < m_numSubTilesPerRow; ++column) {
            const int item = row * m_numSubTilesPerRow + column;
            if (item >= count)
                break;
            // A class name that names no tile class leaves the column empty.
            if (auto tile = makeTile(*cell, item, row, column))
                cell->tilesArray().push_back(std::move(tile));
        }
        return cell;
    }

    auto& tiles = reused->tilesArray();
    for (int column = 0; column < m_numSubTilesPerRow; ++column) {
        const int item = row * m_numSubTilesPerRow + column;
        char line[96];
        std::snprintf(line, sizeof line, "gridIndex = %d  tileIndex = %d row= %d", item, column, row);
        ConsoleLog::debug(line);
        const bool hasTile = std::size_t(column) < tiles.size() && tiles[std::size_t(column)];
        if (item >= count) {
            // In a last row with 7 items at 3 per row, columns 1 and 2 stand for items 7 and 8 and
            // are emptied. The tile object stays in the array, so place can put its view back when
            // the cell serves a fuller row.
            removeTagged(*reused, kTileTagBase + item);
            // The column's tile still shows the item of the row the cell served before: take it
            // out too, or a short last row would repeat old tiles.
            if (hasTile && tiles[std::size_t(column)]->view())
                tiles[std::size_t(column)]->view()->removeFromSuperview();
            continue;
        }
        if (hasTile) {
            BaseGridTileView& tile = *tiles[std::size_t(column)];
            tile.setData(m_tiles[std::size_t(item)]);
            tile.setRowIndex(row);
            tile.setColIndex(column);
            if (tile.view())
                tile.view()->setTag(kTileTagBase + item);
            // This must come before place: the tile's own view already carries the tag and may be
            // the one removed, and place then adds it again.
            removeTagged(*reused, kTileTagBase + item);
            place(*reused, tile, item, column);
            tile.laoadTileData();
            continue;
        }
        removeTagged(*reused, kTileTagBase + item);
        auto tile = makeTile(*reused, item, row, column);
        if (!tile)
            continue;
        // Columns keep their places: fill any gap left by a class that made no tile.
        if (tiles.size() < std::size_t(column))
            tiles.resize(std::size_t(column));
        // The array now reaches at least up to this column: the tile is appended at the end or
        // fills an empty slot inside.
        if (tiles.size() == std::size_t(column))
            tiles.push_back(std::move(tile));
        else
            tiles[std::size_t(column)] = std::move(tile);
    }
    return reused;
}

} // namespace tessaly
