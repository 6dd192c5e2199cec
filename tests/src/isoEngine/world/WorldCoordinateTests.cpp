#include "WorldTestSupport.h"

#include "isoEngine/isoRenderer/View.h"

namespace tessaly::worldtest {

using iso::View;
namespace {

class WorldCoordinates : public WorldTest { };

struct CellCase {
    int width;
    int height;
    int gridX, gridZ;
    float worldX, worldZ;
};

TEST_F(WorldCoordinates, GridAndWorldCellsConvertBothWays)
{
    const CellCase cases[] = {
        { 20, 20, 0, 0, 118, 118 },
        { 20, 20, 10, 10, 128, 128 },
        // Whole-number halving: 21 cells shift by 10 as 20 do.
        { 21, 21, 0, 0, 118, 118 },
        { 21, 21, 10, 10, 128, 128 },
        { 10, 8, 0, 0, 123, 124 },
        { 10, 8, 9, 7, 132, 131 },
        { 1, 1, 0, 0, 128, 128 },
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " grid " << c.gridX << "," << c.gridZ);
        world->updateGrid(c.width, c.height);
        const Vector2 w = world->translateToWorld(c.gridX, c.gridZ);
        EXPECT_EQ(w.x, c.worldX);
        EXPECT_EQ(w.y, c.worldZ);
        const Vector2 g = world->translateToGridwithX(c.worldX, c.worldZ);
        EXPECT_EQ(g.x, float(c.gridX));
        EXPECT_EQ(g.y, float(c.gridZ));
    }
}

struct ScreenCase {
    float x, y, z;
    float screenX, screenY;
};

TEST_F(WorldCoordinates, GridPointsProjectThroughTheIsometricBasis)
{
    // 10 x 8 at zoom 1 on 1024 x 768: grid (gx, gz) is scene (gx - 5, gz - 4); screen x is
    // 49x - 49z - 48 + 512 and screen y 24x + y + 24z + 384.
    world->updateGrid(10, 8);
    const ScreenCase cases[] = {
        { 0, 0, 0, 415, 168 },
        { 9, 0, 0, 856, 384 },
        { 0, 0, 7, 72, 336 },
        { 9, 0, 7, 513, 552 },
        { 5, 0, 4, 464, 384 },
        // Height moves the point down the screen; x and z are cut to whole cells.
        { 5, 10, 4, 464, 394 },
        { 5.9f, 0, 4.7f, 464, 384 },
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.x << "," << c.y << "," << c.z);
        float sx = -1, sy = -1, sz = -1;
        ASSERT_TRUE(world->simToScreenX(c.x, c.y, c.z, sx, sy, sz));
        EXPECT_EQ(sx, c.screenX);
        EXPECT_EQ(sy, c.screenY);
        float wx = -1, wy = -1, wz = -1;
        ASSERT_TRUE(world->worldToScreenX(c.x, c.y, c.z, wx, wy, wz));
        EXPECT_EQ(wx, sx);
        EXPECT_EQ(wy, sy);
        EXPECT_EQ(wz, sz);
    }
}

TEST_F(WorldCoordinates, TheCameraZoomsAndPansAroundTheViewCentre)
{
    world->updateGrid(10, 8);
    world->setZoom(2);
    world->setWorld({ 10, -20, 0, 1 });
    world->updateCamera();
    float sx = 0, sy = 0, sz = 0;
    ASSERT_TRUE(world->simToScreenX(0, 0, 0, sx, sy, sz));
    // Scene (-5, 0, -4): basis (-97, -216), zoomed and moved by zoom x offset.
    EXPECT_EQ(sx, 2 * -97 + 20 + 512);
    EXPECT_EQ(sy, 2 * -216 - 40 + 384);
}

struct FramingCase {
    const char* name;
    int width, height;
    float viewWidth, viewHeight, deviceZoom;
    float zoom; // the device's, or what fits 94 % of the view
};

TEST_F(WorldCoordinates, TheStartCameraFitsTheGardenAndItsRingButNeverZoomsCloserThanTheDevice)
{
    // A 10 x 10 garden with its ring is 12 cells a side: 1176 x 576 pixels at zoom 1, and 48 more
    // above the top cell for the art standing on it.
    const FramingCase cases[] = {
        { "pad, 10 x 10", 10, 10, 1024, 768, 1.0f, 1024 * 0.94f / 1176 },
        { "retina phone, 10 x 10", 10, 10, 960, 640, 1.4f, 960 * 0.94f / 1176 },
        { "phone, 10 x 10", 10, 10, 480, 320, 1.4f, 480 * 0.94f / 1176 },
        { "pad, 1 x 1: the device's zoom", 1, 1, 1024, 768, 1.0f, 1.0f },
        { "phone, 1 x 1: the device's zoom", 1, 1, 480, 320, 1.4f, 1.4f },
        { "pad, 4 x 30: tall", 4, 30, 1024, 768, 1.0f, 1024 * 0.94f / (49 * (6 + 32)) },
        { "no grid: the device's zoom", 0, 0, 1024, 768, 1.0f, 1.0f },
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const World::CameraStart start = World::framing(c.width, c.height, c.viewWidth, c.viewHeight, c.deviceZoom);
        EXPECT_NEAR(start.zoom, c.zoom, 1e-4f);
        EXPECT_EQ(start.offset.z, 0);
        EXPECT_EQ(start.offset.w, 1);
    }
}

TEST_F(WorldCoordinates, TheFramedGardenAndItsRingAreCentredInTheView)
{
    const std::pair<int, int> grids[] = { { 10, 10 }, { 10, 8 }, { 21, 21 }, { 4, 30 }, { 1, 1 } };
    for (auto [w, h] : grids) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        world->updateGrid(w, h);
        world->frameGarden();
        EXPECT_LE(world->zoom(), World::kPadZoom);
        // The ring's outer corners: the top of cell (-1, -1), the right of (w, -1), the left of
        // (-1, h) and the bottom of (w, h), each a corner point of the grid's lines.
        auto at = [&](int x, int z) {
            float sx = 0, sy = 0, sz = 0;
            EXPECT_TRUE(world->simToScreenX(float(x), 0, float(z), sx, sy, sz));
            return Vector2 { sx, sy };
        };
        const float left = at(-1, h + 1).x;
        const float right = at(w + 1, -1).x;
        const float top = at(-1, -1).y - 48 * world->zoom();
        const float bottom = at(w + 1, h + 1).y;
        EXPECT_GE(left, 0);
        EXPECT_LE(right, kWidth);
        EXPECT_GE(top, 0);
        EXPECT_LE(bottom, kHeight);
        EXPECT_NEAR(left + right, kWidth, 2);
        EXPECT_NEAR(top + bottom, kHeight, 2);
    }
}

TEST_F(WorldCoordinates, AScreenPointOverTheGroundGivesItsGridCell)
{
    world->updateGrid(10, 8);
    shelveGround();
    frame();
    frame();
    const std::pair<int, int> cells[] = { { 0, 0 }, { 9, 0 }, { 0, 7 }, { 9, 7 }, { 4, 3 } };
    for (auto [gx, gz] : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << gx << "," << gz);
        float sx = 0, sy = 0, sz = 0;
        ASSERT_TRUE(world->simToScreenX(float(gx), 0, float(gz), sx, sy, sz));
        // Inside the cell's diamond, away from the corners its neighbours' pictures overlap.
        float x = -1, z = -1;
        ASSERT_TRUE(world->screenToWorldX(sx - 20, sy + 14, x, z));
        EXPECT_EQ(x, float(gx));
        EXPECT_EQ(z, float(gz));
    }
}

TEST_F(WorldCoordinates, ScreenPointsAwayFromTheGroundOrOverBuildingsOnly)
{
    world->updateGrid(2, 2);
    shelveGround();
    frame();
    float x = 7, z = 7;
    EXPECT_FALSE(world->screenToWorldX(2, 2, x, z));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(z, 7);

    // A building in front of a tile is passed over.
    BuildingController* b = place(definition("tower", 1, 1), 0, 0);
    giveArt(b, sized(64, 128));
    frame();
    frame();
    float sx = 0, sy = 0, sz = 0;
    world->simToScreenX(0, 0, 0, sx, sy, sz);
    ASSERT_TRUE(world->screenToWorldX(sx - 20, sy + 14, x, z));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
}

TEST_F(WorldCoordinates, TheGridCornersAreOfferedAsScreenPoints)
{
    world->updateGrid(10, 8);
    const std::array<Vector2, 4> corners = world->getGridCornerScreenPoints();
    // Top (0, 0), right (W - 1, 0), left (0, H - 1), bottom (W - 1, H - 1) as grid cells.
    EXPECT_EQ(corners[0].x, 415);
    EXPECT_EQ(corners[0].y, 168);
    EXPECT_EQ(corners[1].x, 856);
    EXPECT_EQ(corners[1].y, 384);
    EXPECT_EQ(corners[2].x, 72);
    EXPECT_EQ(corners[2].y, 336);
    EXPECT_EQ(corners[3].x, 513);
    EXPECT_EQ(corners[3].y, 552);

    // They follow the camera: panning by (h, l) at zoom z moves each by z * (h, l).
    world->setZoom(1.5f);
    world->setWorld({ 40, 10, 0, 1 });
    world->updateCamera();
    const std::array<Vector2, 4> moved = world->getGridCornerScreenPoints();
    EXPECT_EQ(moved[0].x, std::trunc(1.5f * (415 - 512) + 60 + 512));
    EXPECT_EQ(moved[0].y, std::trunc(1.5f * (168 - 384) + 15 + 384));
    EXPECT_EQ(moved[3].x, std::trunc(1.5f * (513 - 512) + 60 + 512));
    EXPECT_EQ(moved[3].y, std::trunc(1.5f * (552 - 384) + 15 + 384));
}

TEST_F(WorldCoordinates, TheStartZoomFollowsTheDevice)
{
    EXPECT_EQ(world->zoom(), 1.0f);
    EXPECT_EQ(world->world().x, 0);
    EXPECT_EQ(world->world().w, 1);

    auto previous = DeviceInfo::install(device(ScreenKind::Phone));
    RecordingGl phoneGl;
    Renderer phoneRenderer(phoneGl);
    phoneGl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 480, 320);
    World phone(phoneRenderer);
    phone.initialize();
    EXPECT_EQ(phone.zoom(), 1.4f);
    EXPECT_EQ(phone.getMainView()->viewport().w, 480);
    EXPECT_EQ(phone.getMainView()->viewport().h, 320);
    DeviceInfo::install(previous);
}

TEST_F(WorldCoordinates, NoScreenPointsBeforeTheMainViewExists)
{
    RecordingGl otherGl;
    Renderer otherRenderer(otherGl);
    World bare(otherRenderer);
    float sx = 5, sy = 5, sz = 5;
    EXPECT_FALSE(bare.simToScreenX(0, 0, 0, sx, sy, sz));
    EXPECT_EQ(sx, 5);
    float x = 5, z = 5;
    EXPECT_FALSE(bare.screenToWorldX(10, 10, x, z));
    bare.updateCamera(); // nothing to do, and no crash
}

} // namespace
} // namespace tessaly::worldtest
