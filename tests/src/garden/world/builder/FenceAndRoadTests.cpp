/*
 * Checks the fence layout and the choice of path frames. The layout tests call a pure function of
 * width and depth and look at the pieces it returns, so they need no garden. The road tests build
 * paths in a 10 x 10 world and drive the shared RoadManager, either by hand for one path or
 * through its tick, and a frame drawer records the result in place of real drawing.
 */
#include "GardenFixture.h"
#include "isoEngine/building/BuildingView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tessaly::test {
namespace {

using Piece = LoadGateandFence::Piece;

int count(const std::vector<Piece>& pieces, int index)
{
    // Compares the index alone, wherever the piece stands.
    return int(std::count_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.index == index; }));
}

bool has(const std::vector<Piece>& pieces, Piece piece)
{
    // Needs all fields to match, so a piece on the right cell with another index or last value
    // does not count.
    return std::find(pieces.begin(), pieces.end(), piece) != pieces.end();
}

TEST(FenceLayoutTests, ATenWideGardenGetsFortyFourPiecesWithTheGateAtFourEleven)
{
    const auto pieces = LoadGateandFence::layout(10, 10);
    EXPECT_EQ(pieces.size(), 44u);
    EXPECT_TRUE(has(pieces, { 5, 4, 11, 0 }));
    EXPECT_TRUE(has(pieces, { 6, 4, 11, 0 }));
    // Columns 3 and 4 are left out of the row behind the grid: 3 is the gap, and at 4 the gate
    // stands one row further out, at z 11.
    for (int x : { 0, 1, 2, 5, 6, 7, 8, 9 })
        EXPECT_TRUE(has(pieces, { 1, x, 10, 1 })) << x;
    EXPECT_FALSE(std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.x == 3 && p.z == 10; }))
        << "the gap beside the gate";
    for (Piece corner :
        { Piece { 2, -1, -1, 0 }, Piece { 4, 10, 10, 0 }, Piece { 3, 10, -1, 0 }, Piece { 3, -1, 10, 1 } })
        EXPECT_TRUE(has(pieces, corner));
    // The order of the list is fixed too: it opens with the row before the grid and ends with the
    // column after it.
    EXPECT_EQ(pieces.front(), (Piece { 0, 0, -1, 0 }));
    EXPECT_EQ(pieces.back(), (Piece { 1, 10, 9, 0 }));
}

TEST(FenceLayoutTests, OneWideGardenHasOnlyTheGateAfterTheGrid)
{
    const auto pieces = LoadGateandFence::layout(1, 1);
    std::vector<Piece> after;
    // Keeps what lies past the grid within its single column, which drops the corners at x -1 and
    // x 1.
    std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(after),
        [](const Piece& p) { return p.z >= 1 && p.x >= 0 && p.x < 1; });
    // The gate column is (1 - 1) / 2 = 0 and its row is 1 + 1 = 2. With one column there is no
    // room for plain pieces beside it.
    EXPECT_EQ(after, (std::vector<Piece> { { 5, 0, 2, 0 }, { 6, 0, 2, 0 } }));
}

TEST(FenceLayoutTests, ANonSquareGardenIsFencedByItsDepth)
{
    struct Case {
        int w;
        int h;
    };
    // Both directions are needed: taking the width for the depth would run past the garden at 10 x
    // 6 and leave the side columns short at 6 x 10.
    for (const Case c : { Case { 10, 6 }, Case { 6, 10 } }) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto pieces = LoadGateandFence::layout(c.w, c.h);
        // Integer division, so width 10 gives column 4 and width 6 gives column 2.
        const int gate = (c.w - 1) / 2;
        EXPECT_TRUE(has(pieces, { 4, c.w, c.h, 0 }));
        EXPECT_TRUE(has(pieces, { 3, -1, c.h, 1 }));
        EXPECT_TRUE(has(pieces, { 5, gate, c.h + 1, 0 }));
        EXPECT_EQ(count(pieces, 0), c.w + c.h) << "the row before the grid and the column before it";
        // Every border cell of the grid has its piece, except the gap beside the gate.
        std::set<std::pair<int, int>> cells;
        // A set of cells ignores which piece stands there, and the two gate pieces on one cell
        // count once.
        for (const Piece& p : pieces)
            cells.insert({ p.x, p.z });
        for (int i = 0; i < c.h; ++i) {
            EXPECT_TRUE(cells.count({ -1, i })) << i;
            EXPECT_TRUE(cells.count({ c.w, i })) << i;
        }
        for (const Piece& p : pieces) {
            // The two gate pieces may stand one row beyond the limit that holds for the others.
            const bool gatePiece = p.index == 5 || p.index == 6;
            EXPECT_TRUE(p.x >= -1 && p.x <= c.w && p.z >= -1 && p.z <= (gatePiece ? c.h + 1 : c.h))
                << "nothing past the garden: (" << p.x << ", " << p.z << ")";
        }
        // Four corners, three full sides of w + 2h, and a last side of w - 2 pieces plus the two
        // of the gate. For 10 x 6 that is 4 + 22 + 8 + 2 = 36.
        EXPECT_EQ(int(pieces.size()), 2 * c.w + 2 * c.h + 4);
    }
}

TEST(FenceLayoutTests, ASquareGardenKeepsTheClassicLayout)
{
    for (int w : { 1, 2, 9, 10, 11 }) {
        SCOPED_TRACE(w);
        const bool gap = (w - 1) / 2 >= 1; // a one- or two-wide garden has no cell for the gap
        // Width 10 gives 44. Width 2 has its gate in column 0, so no piece is lost to a gap and
        // the count is 8 + 4 + 1 = 13.
        EXPECT_EQ(int(LoadGateandFence::layout(w, w).size()), 4 * w + 4 + (gap ? 0 : 1));
    }
}

class RoadTests : public GardenFixture {
protected:
    RoadTests()
    {
        world->updateGrid(10, 10);
        path = define("1401", "6");
        roads = RoadManager::sharedInstance();
        roads->attach(world.get());
        GardenHooks h = hooks();
        // Records the last frame drawn for each path, so the tests need no art.
        roads->setFrameDrawer([this](BuildingController* road, int frame) { drawn[road] = frame; });
        // The counter is shared by the whole process, and a value left by an earlier test would
        // shift which tick does the work.
        RoadManager::tickCounter() = 0;
    }

    BuildingController* road(int x, int z)
    {
        // Each path takes a fresh id, so pieces in one garden never share one.
        return world->createBuilding(path, piece(next++, "1401", x, z), nullptr, RoadManager::kPathType);
    }

    std::shared_ptr<DecorationVO> path;
    std::shared_ptr<RoadManager> roads;
    std::map<BuildingController*, int> drawn;
    int next = 1;
};

TEST_F(RoadTests, EachPathShowsTheFrameOfItsStraightNeighbours)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> around; // offsets of the other paths
        const char* key;
        int frame;
    };
    // The key lists the sides that have a path, in the order t, b, r, l: x - 1 is t, x + 1 is b, z
    // - 1 is r and z + 1 is l. Neighbours at x - 1 and z + 1 therefore give "tl". Diagonals add
    // nothing, and no neighbour at all gives "uc", which shares frame 15 with the full crossing.
    const Case cases[] = {
        { "alone", {}, "uc", 15 },
        { "diagonals only", { { -1, -1 }, { 1, 1 }, { -1, 1 }, { 1, -1 } }, "uc", 15 },
        { "up and left", { { -1, 0 }, { 0, 1 } }, "tl", 1 },
        { "up", { { -1, 0 } }, "t", 11 },
        { "down", { { 1, 0 } }, "b", 14 },
        { "right", { { 0, -1 } }, "r", 13 },
        { "left", { { 0, 1 } }, "l", 12 },
        { "up down", { { -1, 0 }, { 1, 0 } }, "tb", 10 },
        { "up right", { { -1, 0 }, { 0, -1 } }, "tr", 3 },
        { "down right", { { 1, 0 }, { 0, -1 } }, "br", 4 },
        { "down left", { { 1, 0 }, { 0, 1 } }, "bl", 2 },
        { "right left", { { 0, -1 }, { 0, 1 } }, "rl", 9 },
        { "all but left", { { -1, 0 }, { 1, 0 }, { 0, -1 } }, "tbr", 7 },
        { "all but right", { { -1, 0 }, { 1, 0 }, { 0, 1 } }, "tbl", 6 },
        { "all but down", { { -1, 0 }, { 0, -1 }, { 0, 1 } }, "trl", 5 },
        { "all but up", { { 1, 0 }, { 0, -1 }, { 0, 1 } }, "brl", 8 },
        { "crossing", { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } }, "tbrl", 15 },
    };
    // Four sides, each with or without a path, make 2 x 2 x 2 x 2 = 16 keys.
    EXPECT_EQ(roads->stateMapper().size(), 16u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->removeAllBuilding();
        // The map is keyed by address, and a new building may get the address of a removed one, so
        // old frames must go.
        drawn.clear();
        BuildingController* centre = road(5, 5);
        for (auto [dx, dz] : c.around)
            road(5 + dx, 5 + dz);
        // The states are set up and the surroundings checked before the key is asked for, once all
        // neighbours are placed.
        roads->initStates();
        roads->checkSurroundings(centre);
        EXPECT_EQ(roads->updateConnections(centre), c.key);
        // A path that was never drawn reads as 0 here, a frame no case expects.
        EXPECT_EQ(drawn[centre], c.frame);
    }
}

TEST_F(RoadTests, TheTilerWorksOnEveryThirdTickFromTheFirst)
{
    road(1, 1);
    std::vector<int> passes;
    for (int tick = 1; tick <= 7; ++tick) {
        roads->tick();
        passes.push_back(roads->tiledPasses());
    }
    // Work is done on ticks 1, 4 and 7, and the count stands still in between.
    EXPECT_EQ(passes, (std::vector<int> { 1, 1, 1, 2, 2, 2, 3 }));
}

TEST_F(RoadTests, ArtOnItsWayHoldsTheTilingBackButFailedArtDoesNot)
{
    road(1, 1);
    auto lantern = define("1001", "8");
    BuildingController* waiting = world->createBuilding(lantern, piece(50, "1001", 3, 3), nullptr, 1);
    waiting->getView()->addState(0, lantern);
    // Without art under way the tick below would tile at once and the test would prove nothing.
    ASSERT_TRUE(waiting->getView()->isArtLoading());
    roads->tick();
    EXPECT_EQ(roads->tiledPasses(), 0);

    resources.refuse(lantern->getstd_m_asset_url());
    resources.update();
    EXPECT_FALSE(waiting->getView()->isArtLoading());
    // Three ticks in a row hold exactly one working tick wherever the counter stands, hence a
    // count of one.
    for (int i = 0; i < 3; ++i)
        roads->tick();
    EXPECT_EQ(roads->tiledPasses(), 1) << "a failed picture never arrives: the paths are tiled anyway";
}

TEST_F(RoadTests, AnEmptyGardenIsNotTiled)
{
    // The first tick is a working one, so the zero comes from the lack of buildings and not from
    // the counter.
    roads->tick();
    EXPECT_EQ(roads->tiledPasses(), 0);
}

} // namespace
} // namespace tessaly::test
