/*
 * Exercises a grid built on a table view, where each row is a cell holding several tiles side by
 * side. The Grid helper puts a tagged table in a container, lets the grid find and configure it,
 * adds items, then reloads and lays out so that cells exist to inspect. CountingGridTile keeps its
 * records in static members because the grid creates the tiles itself, by registered class name.
 * The tests follow items from the tile list into cells, through scrolling and reuse, and cover
 * failed set-up and clean-up on destruction.
 */
#include "shell/basegrid/BaseGridCellView.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "shell/basegrid/BaseGridView.h"
#include "shell/basegrid/BaseTableView.h"
#include "support/ConsoleCapture.h"
#include "ui/TableView.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

constexpr const char* kTileClass = "CountingGridTile";

// Tiles are made from a class name inside the grid, so a test has no instance to ask. The static
// members record instead how many were built and which item values were loaded, in load order.
// They outlive a single test, and the Grid constructor has to reset them.
class CountingGridTile : public BaseGridTileView {
public:
    CountingGridTile()
    {
        // The view starts at x 0 and the grid must move it to its column, so the x positions
        // checked later can't come from here.
        setView(std::make_shared<View>(Rect { 0, 5, 100, 80 }));
        ++made;
    }
    void laoadTileData() override { shown.push_back(int(data().asInt())); }

    static inline int made = 0;
    static inline std::vector<int> shown;
};

// A panel's container: a table tagged 300 of one visible row.
struct Grid {
    // The order matters. The table needs its tag and its place in the container before
    // initializeTableView, which finds it there by tag. The items come after that, so reloadData
    // is needed for the table to ask for its rows again, and layoutSubviews then builds the
    // visible cell.
    explicit Grid(int items, int perRow = 3, int rowWidth = 360)
    {
        BaseGridTileView::registry().add<CountingGridTile>(kTileClass);
        CountingGridTile::made = 0;
        CountingGridTile::shown.clear();
        table = std::make_shared<TableView>(Rect { 0, 0, double(rowWidth), 100 });
        table->setTag(BaseTableView::kTableTag);
        container.addSubview(table);
        grid = std::make_shared<BaseGridView>();
        EXPECT_TRUE(grid->initializeTableView(container, perRow, 100, rowWidth, 100, kTileClass));
        for (int i = 0; i < items; ++i)
            grid->tiles().push_back(Value(i));
        table->reloadData();
        table->layoutSubviews();
    }
    // Gives null when no cell is visible or the cell is of another type, so callers assert on the
    // result before using it.
    std::shared_ptr<BaseGridCellView> visibleCell()
    {
        auto cells = table->visibleCells();
        EXPECT_EQ(cells.size(), 1u);
        return cells.empty() ? nullptr : std::dynamic_pointer_cast<BaseGridCellView>(cells.front());
    }
    // The tags of the tile views the cell shows, left to right.
    static std::vector<int> tags(BaseGridCellView& cell)
    {
        // Sorting pairs compares x first, so the tags come out by position on screen and not by
        // the order in which the subviews were added.
        std::vector<std::pair<double, int>> shown;
        for (const auto& view : cell.contentView().subviews())
            if (view->tag() >= BaseGridView::kTileTagBase)
                shown.push_back({ view->frame().origin.x, view->tag() });
        std::sort(shown.begin(), shown.end());
        std::vector<int> out;
        for (const auto& [x, tag] : shown)
            out.push_back(tag);
        return out;
    }
    void scrollToRow(int row)
    {
        // Rows are 100 high and so is the table, so a multiple of 100 brings exactly one row into
        // view. Row 2 sits at offset 200.
        table->setContentOffset({ 0, 100.0 * row });
        table->layoutSubviews();
    }

    View container { Rect { 0, 0, 400, 400 } };
    std::shared_ptr<TableView> table;
    std::shared_ptr<BaseGridView> grid;
};

struct GapCase {
    const char* name;
    int perRow, tileWidth, rowWidth, gap;
};

void PrintTo(const GapCase& c, std::ostream* out)
{
    *out << c.name;
}

class GridGapTest : public ::testing::TestWithParam<GapCase> { };

// The space left over is split into one more gap than there are tiles, since both ends get one
// too. Three tiles of 100 in 360 leave 60 for 4 gaps, 15 each. Four in 300 are 100 too wide,
// giving -20 over 5 gaps, so the tiles overlap. Two in 301 leave 101 for 3 gaps, and whole-number
// division drops the rest to give 33.
TEST_P(GridGapTest, TheGapSharesWhatTheTilesLeaveOfTheRow)
{
    const auto& c = GetParam();
    EXPECT_EQ(BaseGridView::gapFor(c.perRow, c.tileWidth, c.rowWidth), c.gap);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridGapTest,
    ::testing::Values(GapCase { "threeIn360", 3, 100, 360, 15 }, GapCase { "fourIn300Overlap", 4, 100, 300, -20 },
        GapCase { "wholeNumberDivision", 2, 100, 301, 33 }, GapCase { "oneCentred", 1, 100, 300, 100 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BaseGridView, SetUpReadsTheRowGeometry)
{
    Grid g(0);
    EXPECT_EQ(g.grid->tableView(), g.table);
    EXPECT_EQ(g.grid->gridGap(), 15);
    EXPECT_EQ(g.grid->cellIdentifier(), "asdad");
    EXPECT_EQ(g.grid->numSubTilesPerRow(), 3);
    EXPECT_DOUBLE_EQ(g.table->rowHeight(), 100);
    EXPECT_EQ(g.table->separatorStyle(), TableViewCellSeparatorStyle::None);
}

// Seven items at three a row need three rows, the last one partly filled. Each column starts one
// tile and one gap after the previous: 15, then 15 + 115 = 130, then 245.
TEST(BaseGridView, RowsRoundUpAndTilesSitAtTheGaps)
{
    Grid g(7);
    EXPECT_EQ(g.grid->numberOfRowsInSection(*g.table, 0), 3);
    auto cell = g.visibleCell();
    ASSERT_TRUE(cell);
    EXPECT_EQ(Grid::tags(*cell), (std::vector<int> { 100, 101, 102 }));
    std::vector<double> xs;
    for (const auto& tile : cell->tilesArray())
        xs.push_back(tile->view()->frame().origin.x);
    EXPECT_EQ(xs, (std::vector<double> { 15, 130, 245 }));
    EXPECT_EQ(CountingGridTile::shown, (std::vector<int> { 0, 1, 2 }));
}

// Row 2 starts at item 2 * 3 = 6, the last of the seven, so its tag is 100 + 6. The other two
// tiles stay in tilesArray but leave the content view, which is why the array still counts 3 while
// only one tag is on show.
TEST(BaseGridView, AReusedCellTakesNewDataAndEmptiesColumnsPastTheItems)
{
    Grid g(7);
    g.scrollToRow(2);
    auto cell = g.visibleCell();
    ASSERT_TRUE(cell);
    // The first row's cell came back: no new tile, new data, and only item 6 on show.
    EXPECT_EQ(CountingGridTile::made, 3);
    EXPECT_EQ(Grid::tags(*cell), (std::vector<int> { 106 }));
    EXPECT_EQ(cell->tilesArray().size(), 3u);
    EXPECT_EQ(cell->tilesArray()[0]->data().asInt(), 6);
    EXPECT_EQ(cell->tilesArray()[0]->rowIndex(), 2);
    EXPECT_EQ(CountingGridTile::shown.back(), 6);

    // Scrolled back, the same tiles fill the row again.
    g.scrollToRow(0);
    cell = g.visibleCell();
    ASSERT_TRUE(cell);
    EXPECT_EQ(CountingGridTile::made, 3);
    EXPECT_EQ(Grid::tags(*cell), (std::vector<int> { 100, 101, 102 }));
}

// Built by hand with a name that was not registered. The row still gets its cell, and the missing
// class shows only as an empty tile array.
TEST(BaseGridView, AnUnknownTileClassLeavesTheColumnsEmpty)
{
    View container(Rect { 0, 0, 400, 400 });
    auto table = std::make_shared<TableView>(Rect { 0, 0, 360, 100 });
    table->setTag(BaseTableView::kTableTag);
    container.addSubview(table);
    auto grid = std::make_shared<BaseGridView>();
    ASSERT_TRUE(grid->initializeTableView(container, 3, 100, 360, 100, "NoSuchTile"));
    grid->setTiles({ Value(1), Value(2) });
    table->reloadData();
    table->layoutSubviews();
    auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<BaseGridCellView>(cells.front())->tilesArray().empty());
}

TEST(BaseGridView, AContainerWithoutTheTaggedTableIsReported)
{
    test::ConsoleCapture console;
    View container(Rect { 0, 0, 400, 400 });
    // A table is present but carries no tag, so the lookup has to fail on the tag and not for want
    // of a table.
    container.addSubview(std::make_shared<TableView>(Rect { 0, 0, 10, 10 }));
    auto grid = std::make_shared<BaseGridView>();
    EXPECT_FALSE(grid->initializeTableView(container, 3, 100, 360, 100, kTileClass));
    auto strip = std::make_shared<BaseTableView>();
    EXPECT_FALSE(strip->initializeTableView(container));
    EXPECT_TRUE(console.contains(LogLevel::Error, "TableView is invalid, possible incorrect tag"));
}

// The holder shares ownership of the tile's view, so the view would outlive both cell and tile.
// The holder ends up empty only because destruction takes the view out of it.
TEST(BaseGridView, AFreedCellTakesItsTilesViewsOut)
{
    auto holder = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    {
        BaseGridCellView cell;
        auto tile = std::make_shared<CountingGridTile>();
        holder->addSubview(tile->view());
        cell.tilesArray().push_back(tile);
    }
    EXPECT_TRUE(holder->subviews().empty());
}

} // namespace
} // namespace tessaly
