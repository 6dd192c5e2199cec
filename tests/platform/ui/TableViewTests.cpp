/*
 * Drives a table view through loading, scrolling, selection, touches and a quarter turn, checking
 * which rows have cells, where those cells lie and how few of them are made. One Rows object acts
 * as both data source and delegate: the table asks it for row counts, heights and cells, and it
 * records what the table reports back. The fixture wires it to a table 200 points high and
 * reloads, so a test starts with 100 rows of 44 points at offset 0.
 */
#include "UiFixture.h"

#include "ui/SyntheticTouches.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>

namespace tessaly {
namespace {

using test::UiFixture;

// Rows whose cells carry their row number in the tag; counts the cells it had to make.
struct Rows : TableViewDataSource, TableViewDelegate {
    int rows = 100;
    double height = 44;
    int made = 0;
    std::vector<IndexPath> displayed;
    std::vector<IndexPath> selected;

    int numberOfRowsInSection(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Made grows only when the table has no cell to hand back, so tests can bound it by the
        // most rows in sight at once.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
            ++made;
        }
        // Set on a reused cell too, which otherwise still carries the tag of its former row.
        cell->setTag(path.row);
        return cell;
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return height; }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& path) override { displayed.push_back(path); }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { selected.push_back(path); }
};

// Keeps the table's own order, since callers compare whole lists and also take the front and back
// as the first and last row in sight.
std::vector<int> visibleRows(TableView& t)
{
    std::vector<int> out;
    for (const auto& p : t.indexPathsForVisibleRows())
        out.push_back(p.row);
    return out;
}

class TableViewTests : public UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect { 0, 0, 320, 200 });

    void SetUp() override
    {
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        // Comes after the data source and delegate are set, because it is they who supply the rows
        // and heights.
        table->reloadData();
    }
};

TEST_F(TableViewTests, OnlyRowsInSightHaveCellsAndScrolledOutCellsAreReused)
{
    EXPECT_EQ(visibleRows(*table), (std::vector<int> { 0, 1, 2, 3, 4 })); // row 4 is half in sight
    // The height covers all 100 rows, 100 * 44, though only five have cells.
    EXPECT_EQ(table->contentSize().height, 4400);
    auto firstCell = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_NE(firstCell, nullptr);
    EXPECT_EQ(firstCell->frame(), (Rect { 0, 0, 320, 44 }));

    std::set<TableViewCell*> seen;
    // Half-row steps end at 4180, the last multiple of 22 within 4200, where rows 95 to 99 are in
    // sight. At an offset of 22 the view spans 22 to 222 and touches rows 0 to 5, which is why six
    // cells are allowed below.
    for (double y = 0; y <= 4400 - 200; y += 22) {
        table->setContentOffset({ 0, y });
        for (auto& cell : table->visibleCells()) {
            seen.insert(cell.get());
            // The tag comes from the data source and the position from the table, so a cell moved
            // to a new row without being refilled fails here.
            EXPECT_EQ(cell->frame().y(), cell->tag() * 44.0) << "row " << cell->tag();
        }
    }
    EXPECT_LE(rows->made, 6);
    EXPECT_EQ(static_cast<int>(seen.size()), rows->made);
    EXPECT_EQ(visibleRows(*table).back(), 99);
    EXPECT_EQ(rows->displayed.size(), 100u + 0u) << "every row was shown once on the way down";

    // Fewer rows after a reload: no cell for a row that is gone.
    rows->rows = 3;
    table->reloadData();
    table->setContentOffset({ 0, 0 });
    EXPECT_EQ(visibleRows(*table), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 50 }), nullptr);
}

TEST_F(TableViewTests, SelectingARowScrollsItToTheTopWithinTheContent)
{
    table->selectRowAtIndexPath({ 0, 10 }, false, TableViewScrollPosition::Top);
    // Row 10 starts at 10 * 44.
    EXPECT_EQ(table->contentOffset().y, 440);
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 10 })->isSelected());
    // Near the end the offset stops where the last row is at the bottom.
    table->selectRowAtIndexPath({ 0, 98 }, false, TableViewScrollPosition::Top);
    // Row 98 starts at 4312, beyond the largest offset of 4200.
    EXPECT_EQ(table->contentOffset().y, 4400 - 200);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 98 }));
    // A row that does not exist changes nothing.
    table->selectRowAtIndexPath({ 0, 500 }, false, TableViewScrollPosition::Top);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 98 }));
    EXPECT_TRUE(rows->selected.empty()) << "selecting in code does not call the delegate";
}

TEST_F(TableViewTests, ATapSelectsTheRowUnderTheFingerAndADragScrolls)
{
    SyntheticTouches touch(*window);
    // Row 2 spans 88 to 132.
    touch.tap({ 100, 100 }); // row 2
    EXPECT_EQ(rows->selected, (std::vector<IndexPath> { { 0, 2 } }));
    touch.drag({ 100, 180 }, { 100, 80 });
    EXPECT_EQ(table->contentOffset().y, 100);
    EXPECT_EQ(rows->selected.size(), 1u) << "a drag selects nothing";
}

TEST_F(TableViewTests, AQuarterTurnMakesAHorizontalStrip)
{
    // The strip idiom: a tall table turned anticlockwise, each cell's holder turned back.
    auto container = std::make_shared<View>(Rect { 100, 300, 700, 200 });
    window->addSubview(container);
    auto strip = std::make_shared<TableView>(Rect { 0, 0, 160, 600 });
    strip->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    // Read after the turn, so width and height are already swapped to 600 by 160; passing them
    // back moves the strip and leaves its bounds at 160 by 600.
    Rect f = strip->frame();
    strip->setFrame({ 0, 20, f.width(), f.height() });
    EXPECT_EQ(strip->bounds().size, (Size { 160, 600 }));
    EXPECT_EQ(strip->frame(), (Rect { 0, 20, 600, 160 }));
    container->addSubview(strip);
    auto tiles = std::make_shared<Rows>();
    tiles->rows = 20;
    tiles->height = 120; // the tile's width
    strip->setDataSource(tiles);
    strip->setDelegate(tiles);
    strip->reloadData();

    // Five rows of 120 fill the 600 points exactly; row 5 starts on the far edge and does not
    // count.
    EXPECT_EQ(visibleRows(*strip), (std::vector<int> { 0, 1, 2, 3, 4 }));
    // Rows run left to right on screen, 120 points apart.
    for (int row = 0; row < 5; ++row) {
        auto cell = strip->cellForRowAtIndexPath({ 0, row });
        Rect onScreen = cell->convertRectTo(cell->bounds(), nullptr);
        // The tolerance absorbs rounding in the rotation.
        EXPECT_NEAR(onScreen.x(), 100 + 120.0 * row, 1e-9);
        EXPECT_NEAR(onScreen.y(), 320, 1e-9);
        EXPECT_NEAR(onScreen.width(), 120, 1e-9);
        EXPECT_NEAR(onScreen.height(), 160, 1e-9);
    }
    // A point on screen hits the cell of the row drawn there.
    View* hit = window->hitTest({ 100 + 120 * 2 + 60, 400 });
    ASSERT_NE(hit, nullptr);
    // The hit may be a view inside the cell, so climb to the cell itself.
    while (hit && !dynamic_cast<TableViewCell*>(hit))
        hit = hit->superview();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->tag(), 2);

    // Dragging right to left scrolls forward along the strip, and the cells are reused.
    SyntheticTouches touch(*window);
    touch.drag({ 690, 400 }, { 450, 400 });
    // The 240 points moved leftwards become the table's own vertical offset, two rows of 120.
    EXPECT_EQ(strip->contentOffset().y, 240);
    EXPECT_EQ(visibleRows(*strip).front(), 2);
    // The end of the strip: 20 * 120 - 600.
    strip->setContentOffset({ 0, 1800 });
    EXPECT_EQ(visibleRows(*strip).back(), 19);
    EXPECT_LE(tiles->made, 6);
}

} // namespace
} // namespace tessaly
