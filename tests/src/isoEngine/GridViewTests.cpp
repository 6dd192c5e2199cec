/*
 * Checks where a grid tile sits in the world, which depth bias it takes on a pad or a phone, and
 * how its texture is anchored.
 */
#include "RenderTestSupport.h"

#include "foundation/DeviceInfo.h"
#include "isoEngine/isoRenderer/GridView.h"

namespace tessaly {
namespace {

using test::RenderTest;

class GridViewTest : public RenderTest { };

TEST_F(GridViewTest, SitsOnTheCentreOfItsCellBehindTheBuildings)
{
    struct Case {
        bool pad;
        float bias;
    };
    for (Case c : { Case { true, -3.0f }, Case { false, -4.5f } }) {
        GridView tile(130, 0, 120, 2, nullptr, c.pad);
        // Both axes fit index - 128 + 0.5: 130 gives 2.5 and 120 gives -7.5.
        EXPECT_FLOAT_EQ(tile.position().x, 2.5f);
        EXPECT_FLOAT_EQ(tile.position().y, 0);
        EXPECT_FLOAT_EQ(tile.position().z, -7.5f);
        EXPECT_FLOAT_EQ(tile.depthBias().z, c.bias);
        EXPECT_EQ(tile.gridX(), 130);
        EXPECT_EQ(tile.gridZ(), 120);
        EXPECT_EQ(tile.kind(), 2);
    }
}

TEST_F(GridViewTest, TheDeviceDecidesTheBiasByDefault)
{
    DeviceInfo::Options phone;
    phone.screen = ScreenKind::Phone;
    auto previous = DeviceInfo::install(std::make_shared<DeviceInfo>(phone));
    GridView onPhone(0, 0, 0, 0, nullptr);
    // The bias is fixed when the tile is built, so the former device can go back before the check.
    DeviceInfo::install(previous);
    EXPECT_FLOAT_EQ(onPhone.depthBias().z, GridView::kPhoneDepthBias);
}

TEST_F(GridViewTest, GridTextureHangsFromItsCentre)
{
    GridView tile(0, 0, 0, 0, nullptr, true);
    tile.setGridTexture(9, 99, 50);
    EXPECT_EQ(tile.texture(), 9u);
    // Half the size in whole pixels: 99 / 2 gives 49.
    EXPECT_EQ(tile.anchorOffset().x, -49);
    EXPECT_EQ(tile.anchorOffset().y, -25);
}

} // namespace
} // namespace tessaly
