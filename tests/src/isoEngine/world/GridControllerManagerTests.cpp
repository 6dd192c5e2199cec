/*
 * Checks the ground under a garden: updateGrid lays a list of tiles and asks for a dirt and a
 * green picture, whose textures the tiles receive later. The picture tests build through world,
 * shelve or refuse bytes in resources, then call frame() so that the answers arrive. Results are
 * read back from grid, the recording GL object and the captured console. The last tests leave the
 * pictures aside and cover which building holds which cell, and how a cell or a view leads back to
 * its tile.
 */
#include "WorldTestSupport.h"

#include "isoEngine/isoRenderer/View.h"
#include "support/ConsoleCapture.h"
#include "support/HostileGif.h"

namespace tessaly::worldtest {

using iso::View;
namespace {

class GroundGrid : public WorldTest { };

// The 10 x 8 cells gain a border three tiles deep on every side: (10 + 6) x (8 + 6) = 224 tiles,
// 80 of them dirt and 144 green.
TEST_F(GroundGrid, ATenByEightGardenLaysSixteenByFourteenTiles)
{
    world->updateGrid(10, 8);
    const auto& tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), 16u * 14u);
    int dirt = 0;
    int green = 0;
    for (const auto& tile : tiles) {
        const int x = tile.view().gridX();
        const int z = tile.view().gridZ();
        // The garden is centred on cell 128: ten cells run from 128 - 5 = 123 to 132 and eight
        // from 128 - 4 = 124 to 131, so both upper bounds are exclusive.
        const bool inside = x >= 123 && x < 133 && z >= 124 && z < 132;
        EXPECT_EQ(tile.data().kind, inside ? GridControllerManager::kKindDirt : GridControllerManager::kKindGreen)
            << x << "," << z;
        (tile.data().kind == 0 ? dirt : green)++;
        EXPECT_EQ(tile.view().tile(), &tile);
        EXPECT_EQ(tile.view().registeredView(), world->getMainView());
    }
    EXPECT_EQ(dirt, 80);
    EXPECT_EQ(green, 144);
    EXPECT_EQ(GridControllerManager::origin(10), 123);
    EXPECT_EQ(GridControllerManager::origin(8), 124);
    // x outer, z inner, from three tiles before the garden to three after.
    EXPECT_EQ(tiles.front().view().gridX(), 120);
    EXPECT_EQ(tiles.front().view().gridZ(), 121);
    EXPECT_EQ(tiles[1].view().gridX(), 120);
    EXPECT_EQ(tiles[1].view().gridZ(), 122);
    EXPECT_EQ(tiles.back().view().gridX(), 135);
    EXPECT_EQ(tiles.back().view().gridZ(), 134);
    // Each tile is centred on its cell in scene coordinates.
    EXPECT_EQ(tiles.front().view().position().x, 120 + 0.5f - 128);
    // That is -7.5 for x and -6.5 for z. Halves are exact in float, so plain equality holds.
    EXPECT_EQ(tiles.front().view().position().z, 121 + 0.5f - 128);
}

// A second build starts from nothing: 4 + 6 = 10 tiles a side give 100, and the view's count
// agrees only if the first build's 224 tiles have left it.
TEST_F(GroundGrid, ARebuildReplacesTheTiles)
{
    world->updateGrid(10, 8);
    world->updateGrid(4, 4);
    EXPECT_EQ(grid.tiles().size(), 100u);
    EXPECT_EQ(world->getMainView()->renderableCount(), 100u);
    EXPECT_EQ(grid.width(), 4);
    EXPECT_EQ(grid.height(), 4);
}

TEST_F(GroundGrid, BothGroundPicturesArriveBeforeAnyTileIsTextured)
{
    world->updateGrid(2, 2);
    const auto& requests = resources.recording().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].key, "img/grid/dirt.png");
    EXPECT_EQ(requests[1].key, "img/grid/green.png");
    for (const auto& r : requests) {
        EXPECT_EQ(r.classification, 1);
        EXPECT_TRUE(r.skipVersioning);
    }

    // 98 x 48 is no power of two: decoded with padding it still makes a texture.
    resources.shelve("img/grid/dirt.png", makePng(98, 48, kDirt));
    frame();
    EXPECT_EQ(grid.loadedPictureCount(), 1);
    EXPECT_EQ(grid.tiles().front().view().texture(), BillboardRenderable::kNoTexture);

    resources.shelve("img/grid/green.png", makePng(30, 20, kGrass));
    frame();
    EXPECT_EQ(grid.loadedPictureCount(), 2);
    // Each side grows to the next power of two on its own: 98 x 48 becomes 128 x 64, and 30 x 20
    // becomes 32 x 32.
    const RecordingGl::TextureImage* dirt = gl.textureImage(grid.texture(0));
    ASSERT_NE(dirt, nullptr);
    EXPECT_EQ(dirt->width, 128);
    EXPECT_EQ(dirt->height, 64);
    EXPECT_EQ(dirt->type, GLenum(GL_UNSIGNED_BYTE));
    const RecordingGl::TextureImage* green = gl.textureImage(grid.texture(1));
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->width, 32);
    EXPECT_EQ(green->height, 32);
    for (const auto& tile : grid.tiles()) {
        const int kind = tile.data().kind;
        EXPECT_EQ(tile.view().texture(), grid.texture(kind));
        // The tiles hang from the picture's own size, not the padded one.
        EXPECT_EQ(tile.view().textureWidth(), kind == 0 ? 98u : 30u);
        EXPECT_EQ(tile.view().textureHeight(), kind == 0 ? 48u : 20u);
        // Minus half the picture's width: 98 / 2 = 49 and 30 / 2 = 15. Half the padded 128 would
        // give -64.
        EXPECT_EQ(tile.view().anchorOffset().x, kind == 0 ? -49 : -15);
    }
}

TEST_F(GroundGrid, AFailedGroundPictureIsReportedAndLeavesTheTilesBare)
{
    test::ConsoleCapture console;
    world->updateGrid(2, 2);
    resources.refuse("img/grid/green.png");
    resources.shelve("img/grid/dirt.png", makePng(64, 32, kDirt));
    frame();
    EXPECT_TRUE(console.contains("img/grid/green.png failed to load."));
    // The refused picture is not counted. With the count at 1 the dirt tiles stay bare too,
    // although their own picture came.
    EXPECT_EQ(grid.loadedPictureCount(), 1);
    for (const auto& tile : grid.tiles())
        EXPECT_EQ(tile.view().texture(), BillboardRenderable::kNoTexture);
}

// A ground picture is decoded as GIF when it is no PNG, whatever its name: a GIF whose frame
// reaches far past its small screen is refused from the frame's descriptor, with the reason.
TEST_F(GroundGrid, AGifGroundPictureWithAFramePastItsScreenIsRefusedUndecoded)
{
    test::ConsoleCapture console;
    world->updateGrid(2, 2);
    resources.shelve("img/grid/green.png", test::gifFramePastItsScreen());
    resources.shelve("img/grid/dirt.png", makePng(64, 32, kDirt));
    frame();
    // Both frame sides are the largest a 16-bit GIF field can hold. Decoding would mean some 4.3
    // billion pixels, so the check must come before memory is set aside for them.
    EXPECT_TRUE(console.contains(LogLevel::Error,
        "GridControllerManager: img/grid/green.png: loaded: GIF frame of 65535 x 65535 at 0,0 lies outside its "
        "screen of 18 x 10"));
    // A texture is made for each picture that decodes, so dirt has one here; only handing textures
    // to the tiles waits for both.
    EXPECT_EQ(grid.texture(GridControllerManager::kKindGreen), BillboardRenderable::kNoTexture);
    EXPECT_NE(grid.texture(GridControllerManager::kKindDirt), BillboardRenderable::kNoTexture);
}

TEST_F(GroundGrid, ARebuildAsksOnceMoreAndCountsEachPictureOnce)
{
    world->updateGrid(2, 2);
    world->updateGrid(3, 3); // before the first pictures came
    shelveGround(64, 32);
    frame();
    // The first build's requests were withdrawn: one answer per picture.
    EXPECT_EQ(grid.loadedPictureCount(), 2);
    EXPECT_EQ(gl.liveTextures().size(), 2u);
    frame();
    world->updateGrid(3, 3);
    EXPECT_EQ(grid.loadedPictureCount(), 0);
    frame();
    EXPECT_EQ(grid.loadedPictureCount(), 2);
    // The new pictures replace the old textures.
    EXPECT_EQ(gl.liveTextures().size(), 2u);
    for (const auto& tile : grid.tiles())
        EXPECT_EQ(tile.view().texture(), grid.texture(tile.data().kind));
}

TEST_F(GroundGrid, ACellKeepsOneBuildingPerType)
{
    world->updateGrid(10, 8);
    // place() counts from the garden's corner: 9, 7 lands on 123 + 9 = 132 and 124 + 7 = 131. The
    // last argument is the type the building is filed under, as the two clears below show.
    BuildingController* wonder = place(definition("w", 1, 1), 9, 7, 0, 2);
    BuildingController* house = place(definition("h", 1, 1), 0, 0, 0, 1);
    grid.clearEntityAt(123, 124, 1);
    grid.clearEntityAt(132, 131, 2);
    EXPECT_FALSE(grid.isOccupied(123, 124));

    grid.setEntityAt(125, 125, 2, wonder);
    grid.setEntityAt(125, 125, 1, house);
    EXPECT_TRUE(grid.isOccupied(125, 125));
    EXPECT_EQ(grid.getEntityAt(125, 125, 2), wonder);
    EXPECT_EQ(grid.getEntityAt(125, 125, 1), house);
    EXPECT_EQ(grid.getEntityAt(125, 125, 3), nullptr);

    grid.clearEntityAt(125, 125, 1);
    EXPECT_TRUE(grid.isOccupied(125, 125));
    EXPECT_EQ(grid.getEntityAt(125, 125, 2), wonder);
    EXPECT_EQ(grid.getEntityAt(125, 125, 1), nullptr);
    // The cleared entry stays, empty.
    EXPECT_EQ(grid.tileAt(125, 125)->occupants().count(1), 1u);

    // The entry for type 1 is still in the map but empty, so isOccupied has to look at the stored
    // pointers; a test for an empty map would keep the cell occupied.
    grid.clearEntityAt(125, 125, 2);
    EXPECT_FALSE(grid.isOccupied(125, 125));
}

TEST_F(GroundGrid, EachCellFindsItsOwnTileAndOnlyThisGroundsTilesAnswer)
{
    world->updateGrid(10, 8);
    for (const auto& tile : grid.tiles()) {
        const int x = tile.view().gridX();
        const int z = tile.view().gridZ();
        EXPECT_EQ(grid.tileAt(x, z), &tile) << x << "," << z;
        EXPECT_EQ(grid.tileOf(&tile.view()), &tile) << x << "," << z;
        EXPECT_EQ(tile.data().x, x);
        EXPECT_EQ(tile.data().y, z);
    }
    // Just past each side of the 16 x 14 tiles from (120, 121).
    const std::pair<int, int> outside[] = { { 119, 121 }, { 120, 120 }, { 136, 121 }, { 120, 135 }, { 136, 135 } };
    for (const auto& [x, z] : outside)
        EXPECT_EQ(grid.tileAt(x, z), nullptr) << x << "," << z;

    BuildingController* house = place(definition("h", 1, 1), 0, 0, 0, 1);
    EXPECT_EQ(grid.tileOf(house->getView()), nullptr);
    // A second ground of the same size also has a tile for cell 120, 121. A lookup by coordinates
    // alone would answer with this ground's tile, so tileOf must tell the two grounds apart.
    GridControllerManager other;
    other.buildGrid(nullptr, nullptr, nullptr, 10, 8);
    EXPECT_EQ(grid.tileOf(&other.tiles().front().view()), nullptr);
}

TEST_F(GroundGrid, ACellWithoutATileHoldsNothing)
{
    test::ConsoleCapture console;
    world->updateGrid(2, 2);
    // A garden of two starts at 127, so the building stands at 127 + 40 = 167, far past the last
    // tile at 131.
    BuildingController* far = place(definition("far", 1, 1), 40, 40);
    EXPECT_TRUE(console.contains("No grid present for setting entity"));
    EXPECT_FALSE(grid.isOccupied(167, 167));
    EXPECT_EQ(grid.getEntityAt(167, 167, 1), nullptr);
    grid.clearEntityAt(167, 167, 1);
    // Its picture still shows.
    EXPECT_EQ(far->getView()->registeredView(), world->getMainView());
}

} // namespace
} // namespace tessaly::worldtest
