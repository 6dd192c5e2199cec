#include "RenderTestSupport.h"

#include "gl/RecordingGl.h"

namespace tessaly {

using iso::View;
namespace {

using test::RenderTest;

struct ProjectionCase {
    float zoom;
    Vector4 offset;
    Vector4 point;
    float screenX;
    float screenY;
    float depth;
};

// The garden's camera on a 1024 x 768 view, near -100, far 100: screen x = 512 + zoom (x' + ox),
// screen y = 384 + zoom (y' + oy), depth = -zoom (x + z + oz), with x' = 49x - 49z - 48 and
// y' = 24x + y + 24z.
const ProjectionCase kProjectionCases[] = {
    { 1, {}, { 0, 0, 0, 1 }, 464, 384, 0 },
    { 1, {}, { 1, 0, 0, 1 }, 513, 408, -1 },
    { 1, {}, { 0, 0, 1, 1 }, 415, 408, -1 },
    { 1, {}, { 1, 0, 1, 1 }, 464, 432, -2 },
    { 1, {}, { 0, 10, 0, 1 }, 464, 394, 0 },
    { 2, { 10, 5, 0, 1 }, { 1, 0, 1, 1 }, 436, 490, -4 },
    { 1.4f, {}, { -2, 0, 3, 1 }, 101.8f, 417.6f, -1.4f },
};

class ViewProjection : public RenderTest { };

TEST_F(ViewProjection, IsometricCameraTable)
{
    RecordingGl gl;
    View view(gl, 0, 0, 1024, 768, -100, 100);
    for (const ProjectionCase& c : kProjectionCases) {
        test::setIsoCamera(view, c.zoom, c.offset.x, c.offset.y, c.offset.z);
        const Vector4 s = view.project(c.point);
        SCOPED_TRACE(testing::Message() << "point (" << c.point.x << ", " << c.point.y << ", " << c.point.z << ") zoom "
                                        << c.zoom);
        EXPECT_NEAR(s.x, c.screenX, 1e-3);
        EXPECT_NEAR(s.y, c.screenY, 1e-3);
        EXPECT_NEAR(s.z, c.depth, 1e-4);
        EXPECT_EQ(s.w, 1);
    }
}

TEST_F(ViewProjection, ARenderableSortsByDepthBiasMinusDepth)
{
    RecordingGl gl;
    View view(gl, 0, 0, 1024, 768, -100, 100);
    test::setIsoCamera(view, 2);
    Renderable point(1, 0, 2);
    point.setDepthBias(0, 0, -3);
    ASSERT_TRUE(view.addRenderable(&point));
    view.update();
    const Vector4& v = view.vertices()[view.vertexSlotOf(&point)];
    // x' = 49 - 98 - 48 = -97, y' = 24 + 48 = 72, depth -2 (x + z) = -6.
    EXPECT_FLOAT_EQ(v.x, 512 - 194);
    EXPECT_FLOAT_EQ(v.y, 384 + 144);
    EXPECT_FLOAT_EQ(v.z, -3 + 6);
}

// Screen y grows with x + z: a building nearer the viewer (larger x + z) stands lower on the
// screen, is drawn after the one behind it and is picked first. All three rules must agree.
TEST_F(ViewProjection, NearerBuildingsAreLowerDrawnLaterAndPickedFirst)
{
    RecordingGl gl;
    View view(gl, 0, 0, 1024, 768, -100, 100);
    test::setIsoCamera(view);
    BillboardRenderable behind(0, 0, 0);
    BillboardRenderable front(1, 0, 1);
    behind.setTexture(11, 64, 64, 32, 32);
    front.setTexture(22, 64, 64, 32, 32);
    ASSERT_TRUE(view.addRenderable(&front));
    ASSERT_TRUE(view.addRenderable(&behind));
    view.update();

    EXPECT_GT(view.getScreenY(front), view.getScreenY(behind));
    EXPECT_EQ(view.getScreenY(front) - view.getScreenY(behind), 48);

    view.draw();
    ASSERT_EQ(gl.draws().size(), 2u);
    EXPECT_EQ(gl.draws()[0].texture, 11u);
    EXPECT_EQ(gl.draws()[1].texture, 22u);

    // Both quads cover the point just below the behind one's anchor.
    std::vector<Renderable*> picked;
    view.pick(464, 384 + 20, picked);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0], &front);
    EXPECT_EQ(picked[1], &behind);
}

} // namespace
} // namespace tessaly
