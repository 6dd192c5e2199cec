#pragma once

#include "foundation/Value.h"
#include "ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class BaseGridCellView;
class BaseGridTileView;
class View;
class ViewManager;

// A vertical table whose rows each hold numSubTilesPerRow tiles of one class, spaced evenly by
// gridGap (also at both ends of a row). Items are read left to right, then top to bottom; the
// tile showing item i has its view tagged 100 + i.
class BaseGridView : public TableViewDataSource,
                     public TableViewDelegate,
                     public std::enable_shared_from_this<BaseGridView> {
public:
    static constexpr const char* kCellIdentifier = "asdad";
    static constexpr int kTileTagBase = 100;

    ~BaseGridView() override = default;

    // Finds the table (tag 300) in the container and sets the row geometry: N tiles of width w in
    // rows W wide and H high. False, with the error reported, when the container has no table.
    bool initializeTableView(
        View& container, int subTilesCount, int tileWidth, int gridWidth, int gridHeight, std::string tileClassName);
    // The gap between N tiles of width w in a row W wide (whole-number division; negative when the
    // tiles do not fit, and they then overlap).
    static std::int32_t gapFor(int subTilesCount, int tileWidth, int gridWidth);

    // The view manager the grid's tiles are given as they are made.
    void setTileViews(std::weak_ptr<ViewManager> views) { m_tileViews = std::move(views); }
    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }
    std::vector<Value>& tiles() { return m_tiles; }
    void setTiles(std::vector<Value> items) { m_tiles = std::move(items); }
    const std::string& cellIdentifier() const { return m_cellIdentifier; }
    const std::string& tileClassName() const { return m_tileClassName; }
    std::int32_t gridRowWidth() const { return m_gridRowWidth; }
    std::int32_t gridRowHeight() const { return m_gridRowHeight; }
    std::int32_t numSubTilesPerRow() const { return m_numSubTilesPerRow; }
    std::int32_t gridGap() const { return m_gridGap; }

    int numberOfRowsInSection(TableView&, int section) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;

private:
    // A new tile of the class for item i in column c of row r, placed in the cell; none when the
    // class name names no tile class.
    std::shared_ptr<BaseGridTileView> makeTile(BaseGridCellView& cell, int item, int row, int column);
    void place(BaseGridCellView& cell, BaseGridTileView& tile, int item, int column);
    static void removeTagged(BaseGridCellView& cell, int tag);

    std::shared_ptr<TableView> m_tableView;
    std::vector<Value> m_tiles;
    std::string m_cellIdentifier;
    std::string m_tileClassName;
    std::int32_t m_gridRowWidth = 0;
    std::int32_t m_gridRowHeight = 0;
    std::int32_t m_numSubTilesPerRow = 0;
    std::int32_t m_gridGap = 0;
    std::weak_ptr<ViewManager> m_tileViews;
};

} // namespace tessaly
