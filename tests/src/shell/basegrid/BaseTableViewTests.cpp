/*
 * Exercises a table turned a quarter turn so that its rows run sideways as a strip of tiles. The
 * Strip helper tags a table, hands its container to a BaseTableView, fills the tile list and lays
 * the table out. Each row takes its height from its tile's width, and a holder view inside the
 * cell turns the tile upright again. CountingTile counts loads, which lets the tests follow
 * display, scrolling and holder reuse; the last test covers a tile's own clean-up and animations.
 */
#include "shell/basegrid/BaseTableView.h"
#include "shell/basegrid/BaseTileView.h"
#include "ui/Animation.h"
#include "ui/Layer.h"
#include "ui/TableView.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace tessaly {
namespace {

class CountingTile : public BaseTileView {
public:
    CountingTile(double width, double height) { setView(std::make_shared<View>(Rect { 0, 0, width, height })); }
    std::string cellIdentifier() const override { return "countingTile"; }
    // Separates being displayed from fetching contents. The first count rises on each call, the
    // second only while dataLoaded is still false, as a tile with costly contents would work.
    void loadTileData() override
    {
        ++loads;
        if (!dataLoaded()) {
            ++contentLoads;
            setDataLoaded(true);
        }
    }
    int loads = 0;
    int contentLoads = 0;
};

// Keeps its own list of the tiles beside the strip's list, so a test can read the counters of a
// tile whose row has scrolled away.
struct Strip {
    explicit Strip(int count, double tileWidth = 120)
    {
        table = std::make_shared<TableView>(Rect { 0, 0, 100, 250 });
        table->setTag(BaseTableView::kTableTag);
        container.addSubview(table);
        strip = std::make_shared<BaseTableView>();
        EXPECT_TRUE(strip->initializeTableView(container));
        for (int i = 0; i < count; ++i) {
            auto tile = std::make_shared<CountingTile>(tileWidth, 90);
            tiles.push_back(tile);
            strip->tiles().push_back(tile);
        }
        // The strip's own length along its rows, whatever its turned frame.
        table->setBounds({ 0, 0, 100, 250 });
        // Set-up ran while the strip had no tiles, so the table has to ask for its rows again now
        // that the list is filled.
        table->reloadData();
        table->layoutSubviews();
    }
    void scrollTo(double y)
    {
        table->setContentOffset({ 0, y });
        table->layoutSubviews();
    }

    View container { Rect { 0, 0, 800, 600 } };
    std::shared_ptr<TableView> table;
    std::shared_ptr<BaseTableView> strip;
    std::vector<std::shared_ptr<CountingTile>> tiles;
};

// For a pure rotation, b is the sine of the angle. A turn of -90 degrees gives -1, and comparing
// that one entry tells the direction of the turn as well as its size.
TEST(BaseTableView, SetUpTurnsTheTableIntoAStripAtTheTop)
{
    Strip s(0);
    EXPECT_EQ(s.strip->tableView(), s.table);
    const AffineTransform turned = AffineTransform::rotation(-std::numbers::pi / 2);
    EXPECT_NEAR(s.table->transform().b, turned.b, 1e-9);
    EXPECT_EQ(s.table->separatorStyle(), TableViewCellSeparatorStyle::None);
}

// The tiles are 120 wide and 90 high, so a row height of 120 shows that the width is used. The
// tile without a view is row 5, straight after the five from the helper, and is asked for directly
// without a reload.
TEST(BaseTableView, RowsAreAsHighAsTheirTilesAreWide)
{
    Strip s(5);
    EXPECT_EQ(s.strip->numberOfRowsInSection(*s.table, 0), 5);
    EXPECT_DOUBLE_EQ(s.strip->heightForRowAtIndexPath(*s.table, IndexPath::forRow(0)), 120);
    // A tile without a view gets a row of nothing.
    s.strip->tiles().push_back(std::make_shared<BaseTileView>());
    EXPECT_DOUBLE_EQ(s.strip->heightForRowAtIndexPath(*s.table, IndexPath::forRow(5)), 0);
}

// The holder is 3 points larger than the tile each way: 120 + 3 = 123 and 90 + 3 = 93. Its b of 1
// is a turn of +90 degrees, which cancels the table's -90 and leaves the tile upright.
TEST(BaseTableView, ANewCellHoldsTheTileUprightWithAMargin)
{
    Strip s(3);
    auto cell = s.table->cellForRowAtIndexPath(IndexPath::forRow(0));
    ASSERT_TRUE(cell);
    View* holder = cell->contentView().viewWithTag(BaseTableView::kHolderTag);
    ASSERT_TRUE(holder);
    EXPECT_DOUBLE_EQ(holder->bounds().size.width, 123);
    EXPECT_DOUBLE_EQ(holder->bounds().size.height, 93);
    EXPECT_TRUE(holder->clipsToBounds());
    EXPECT_NEAR(holder->transform().b, 1.0, 1e-9);
    ASSERT_EQ(holder->subviews().size(), 1u);
    EXPECT_EQ(holder->subviews().front(), s.tiles[0]->view());
    EXPECT_EQ(s.tiles[0]->indexPath(), IndexPath::forRow(0));
}

TEST(BaseTableView, EachDisplayLoadsTheTileAndAReusedHolderSwapsItsTile)
{
    Strip s(8);
    // Rows 0 to 2 show (120 high in a strip 250 long).
    EXPECT_EQ(s.tiles[0]->loads, 1);
    EXPECT_EQ(s.tiles[2]->loads, 1);
    EXPECT_EQ(s.tiles[3]->loads, 0);

    // Row 5 starts at 5 * 120 = 600, so rows 5 to 7 fill the 250 points from there and row 0 is
    // well out of view.
    s.scrollTo(600);
    EXPECT_EQ(s.tiles[5]->loads, 1);
    auto cell = s.table->cellForRowAtIndexPath(IndexPath::forRow(5));
    ASSERT_TRUE(cell);
    View* holder = cell->contentView().viewWithTag(BaseTableView::kHolderTag);
    ASSERT_TRUE(holder);
    // Exactly one subview means a holder taken over from another row has let go of that row's tile
    // before taking this one.
    ASSERT_EQ(holder->subviews().size(), 1u);
    EXPECT_EQ(holder->subviews().front(), s.tiles[5]->view());

    // Back at the start the first tile is loaded again; dataLoaded spares it the contents.
    s.scrollTo(0);
    EXPECT_EQ(s.tiles[0]->loads, 2);
    EXPECT_EQ(s.tiles[0]->contentLoads, 1);
}

TEST(BaseTileView, AFreedTileTakesItsViewOutAndItsAnimationRestarts)
{
    View parent(Rect { 0, 0, 100, 100 });
    auto layerOwner = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    {
        CountingTile tile(50, 50);
        parent.addSubview(tile.view());
        auto animation = BasicAnimation::withKeyPath("opacity");
        tile.setTileAnimation(animation, layerOwner->layer().shared_from_this(), "pulse");
        EXPECT_TRUE(layerOwner->layer().animationForKey("pulse"));
        // Clears the layer behind the tile's back, so the animation found afterwards under the
        // same key can only have been put back by resetAllAnimations from what the tile kept.
        layerOwner->layer().removeAllAnimations();
        tile.resetAllAnimations();
        EXPECT_TRUE(layerOwner->layer().animationForKey("pulse"));
    }
    EXPECT_TRUE(parent.subviews().empty());
}

} // namespace
} // namespace tessaly
