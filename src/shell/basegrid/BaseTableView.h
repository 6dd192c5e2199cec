#pragma once

#include "ui/TableView.h"

#include <memory>
#include <vector>

namespace tessaly {

class BaseTileView;
class View;

// A table turned a quarter turn into a horizontal strip, one tile per row. Panels fill tiles()
// and reload the table; the base rows serve any strip that keeps them.
class BaseTableView : public TableViewDataSource,
                      public TableViewDelegate,
                      public std::enable_shared_from_this<BaseTableView> {
public:
    // The table inside a panel's container carries this tag.
    static constexpr int kTableTag = 300;
    // The per-row view that holds a tile's view, turned back upright.
    static constexpr int kHolderTag = 1992;
    static constexpr double kTableTop = 45;
    static constexpr double kCellMargin = 3;
    static constexpr const char* kInvalidTable = "TableView is invalid, possible incorrect tag";

    ~BaseTableView() override = default;

    // Finds the table (tag 300) in the container and turns it into the strip; false, with the
    // error reported, when the container has none.
    bool initializeTableView(View& container);

    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }
    void setTableView(std::shared_ptr<TableView> table) { m_tableView = std::move(table); }
    std::vector<std::shared_ptr<BaseTileView>>& tiles() { return m_tiles; }
    void setTiles(std::vector<std::shared_ptr<BaseTileView>> tiles) { m_tiles = std::move(tiles); }

    int numberOfRowsInSection(TableView&, int section) override;
    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& path) override;

    // The table with the tag in the container, or null with the error reported.
    static std::shared_ptr<TableView> findTable(View& container);
    // Clear backgrounds, no separators, `owner` as delegate and data source.
    static void prepareTable(TableView& table, const std::shared_ptr<TableViewDataSource>& source,
        const std::shared_ptr<TableViewDelegate>& delegate);
    // No selection look, no indentation, clear backgrounds, the content view filling the cell.
    static void prepareCell(TableViewCell& cell);
    // A cell of the turned strip for `tileView` (none: an empty holder): a reused cell of the
    // identifier takes the view into its holder; a new one gets a holder of the tile's upright size
    // plus the margin, turned back a quarter so the tile stands upright in the turned table.
    static std::shared_ptr<TableViewCell> holderCell(
        TableView& table, const std::string& identifier, const std::shared_ptr<View>& tileView);

private:
    BaseTileView* tileAt(const IndexPath& path) const;

    std::shared_ptr<TableView> m_tableView;
    std::vector<std::shared_ptr<BaseTileView>> m_tiles;
};

} // namespace tessaly
