/*
 * Checks how a billboard quad turns its world position, texture size, anchor, flip and scale into
 * four vertices and their texture coordinates. Except for the setTexture test, which needs no
 * view, each test adds a quad to a view with a flat camera, and view.update() fills the arrays
 * that the assertions read through the quad's slots. Other tests cover when a rebuild or a queue
 * entry is due, picking a quad that has no width, and the conversion to screen coordinates.
 */
#include "RenderTestSupport.h"

#include "gl/RecordingGl.h"

namespace tessaly {

using iso::View;
namespace {

using test::RenderTest;

struct QuadCase {
    const char* name;
    float zoom;
    unsigned textureWidth;
    unsigned textureHeight;
    float anchorX;
    float anchorY;
    // Mirrors the quad about the projected point, not about its own middle: with the point at x =
    // 10, the anchored span 5..37 becomes -17..15.
    bool flipped;
    // The scale stretches the anchor offset as well as the size: the "scaled" row has left = 10 -
    // 5 * 2 = 0, right = 0 + 32 * 2 = 64 and top = 20 - 4 * 0.5 = 18.
    float scaleX;
    float scaleY;
    // Expected TL and BR, centred viewport pixels, and the sort depth.
    float left;
    float top;
    float right;
    float bottom;
    // The zoom scales depth too, so world z = 3 is expected as 6 at zoom 2.
    float z;
};

// A quad at world (10, 20, 3) on a 200 x 100 view under the flat camera: the projected point is
// (10, 20) scaled by the zoom; the quad spans the power-of-two texture (20 x 12 gives 32 x 16).
const QuadCase kQuadCases[] = {
    { "plain", 1, 20, 12, 0, 0, false, 1, 1, 10, 20, 42, 36, 3 },
    { "anchored", 1, 20, 12, 5, 4, false, 1, 1, 5, 16, 37, 32, 3 },
    { "anchor cut to whole pixels", 1, 20, 12, 5.7f, 4.2f, false, 1, 1, 5, 16, 37, 32, 3 },
    { "flipped about the anchor", 1, 20, 12, 5, 4, true, 1, 1, -17, 16, 15, 32, 3 },
    { "scaled", 1, 20, 12, 5, 4, false, 2, 0.5f, 0, 18, 64, 26, 3 },
    { "zoomed", 2, 20, 12, 5, 4, false, 1, 1, 10, 32, 74, 64, 6 },
    { "exact power of two", 1, 16, 16, 0, 0, false, 1, 1, 10, 20, 26, 36, 3 },
    { "tiny texture pads to 4", 1, 1, 1, 0, 0, false, 1, 1, 10, 20, 14, 24, 3 },
};

class BillboardVertices : public RenderTest { };

TEST_F(BillboardVertices, QuadTable)
{
    for (const QuadCase& c : kQuadCases) {
        SCOPED_TRACE(c.name);
        RecordingGl gl;
        View view(gl, 0, 0, 200, 100, -100, 100);
        test::setFlatCamera(view, c.zoom);
        BillboardRenderable quad(10, 20, 3);
        quad.setTexture(5, c.textureWidth, c.textureHeight, c.anchorX, c.anchorY);
        quad.setFlipped(c.flipped);
        quad.setScale(c.scaleX, c.scaleY);
        ASSERT_TRUE(view.addRenderable(&quad));
        view.update();
        // Four vertices start at the quad's slot, in the order top-left, top-right, bottom-left,
        // bottom-right.
        const Vector4* v = view.vertices() + view.vertexSlotOf(&quad);
        EXPECT_NEAR(v[0].x, c.left, 1e-3);
        EXPECT_NEAR(v[0].y, c.top, 1e-3);
        EXPECT_NEAR(v[1].x, c.right, 1e-3);
        EXPECT_NEAR(v[1].y, c.top, 1e-3);
        EXPECT_NEAR(v[2].x, c.left, 1e-3);
        EXPECT_NEAR(v[2].y, c.bottom, 1e-3);
        EXPECT_NEAR(v[3].x, c.right, 1e-3);
        EXPECT_NEAR(v[3].y, c.bottom, 1e-3);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i].z, c.z, 1e-3);
            EXPECT_FLOAT_EQ(v[i].w, 1);
        }
        const Vector2* t = view.texcoords() + view.texcoordSlotOf(&quad);
        // A flip keeps the vertices in left-to-right order and swaps u instead, so in the flipped
        // row v[0] has x = -17 and u = 1.
        const float u0 = c.flipped ? 1.0f : 0.0f;
        EXPECT_EQ(t[0].x, u0);
        EXPECT_EQ(t[1].x, 1 - u0);
        EXPECT_EQ(t[2].x, u0);
        EXPECT_EQ(t[3].x, 1 - u0);
        EXPECT_EQ(t[0].y, 0);
        EXPECT_EQ(t[1].y, 0);
        EXPECT_EQ(t[2].y, 1);
        EXPECT_EQ(t[3].y, 1);
        EXPECT_FALSE(quad.texcoordsDirty());
    }
}

TEST_F(BillboardVertices, RebuildingDoesNotShiftTheQuadTwice)
{
    RecordingGl gl;
    View view(gl, 0, 0, 200, 100, -100, 100);
    test::setFlatCamera(view);
    BillboardRenderable quad(10, 20, 3);
    quad.setTexture(5, 20, 12, 5, 4);
    ASSERT_TRUE(view.addRenderable(&quad));
    view.update();
    const int slot = view.vertexSlotOf(&quad);
    // A texture change alone (no new position) must rebuild from the position, not from the
    // vertices of the last frame.
    quad.setTexture(6, 20, 12, 5, 4);
    EXPECT_TRUE(quad.updateVertices(
        view.modelView(), view.projection(), view, view.getNear(), view.getFar(), false, slot, slot));
    // From the position this is 10 - 5 = 5; starting from the last vertex would subtract the
    // anchor again and give 0.
    EXPECT_FLOAT_EQ(view.vertices()[slot].x, 5);
    EXPECT_FLOAT_EQ(view.vertices()[slot].y, 16);
    // Nothing changed and not forced: nothing to do.
    EXPECT_FALSE(quad.updateVertices(
        view.modelView(), view.projection(), view, view.getNear(), view.getFar(), false, slot, slot));
}

TEST_F(BillboardVertices, SetTextureMarksOnlyRealChanges)
{
    BillboardRenderable quad(0, 0, 0);
    quad.setTexture(5, 20, 12, 5, 4);
    EXPECT_EQ(quad.anchorOffset().x, -5);
    EXPECT_EQ(quad.anchorOffset().y, -4);
    // Empties the queue that the first setTexture filled, so isQueued() below answers only for the
    // calls that follow.
    Renderable::takeChangedList();
    quad.setTexture(5, 20, 12, 5, 4);
    EXPECT_FALSE(quad.isQueued());
    quad.setTexture(5, 20, 12, 6, 4);
    EXPECT_TRUE(quad.isQueued());
    EXPECT_TRUE(quad.texcoordsDirty());
}

TEST_F(BillboardVertices, AQuadWithoutSizeIsNeverHit)
{
    RecordingGl gl;
    View view(gl, 0, 0, 200, 100, -100, 100);
    test::setFlatCamera(view);
    BillboardRenderable quad(0, 0, 0);
    quad.setTexture(5, 16, 16, 0, 0);
    quad.setScale(0, 1);
    ASSERT_TRUE(view.addRenderable(&quad));
    view.update();
    float u = 7;
    float v = 7;
    EXPECT_FALSE(quad.hitTest(view, 0, 0, view.vertexSlotOf(&quad), u, v));
    std::vector<Renderable*> picked;
    // (100, 50) is the centre of the view, where the quad's world origin lands, so only its zero
    // width keeps it from being picked.
    view.pick(100, 50, picked);
    EXPECT_TRUE(picked.empty());
}

TEST_F(BillboardVertices, ScreenPositionOfAQuad)
{
    RecordingGl gl;
    View view(gl, 0, 0, 200, 100, -100, 100);
    test::setFlatCamera(view);
    BillboardRenderable quad(10, 20, 0);
    quad.setTexture(5, 20, 12, 5, 4);
    ASSERT_TRUE(view.addRenderable(&quad));
    view.update();
    // Centred coordinates plus half the view: 5 + 100 = 105 and 16 + 50 = 66.
    EXPECT_FLOAT_EQ(view.getScreenX(quad), 105);
    EXPECT_FLOAT_EQ(view.getScreenY(quad), 66);
    EXPECT_FLOAT_EQ(view.getScreenWidth(quad), 32);
    quad.setFlipped(true);
    view.update();
    EXPECT_FLOAT_EQ(view.getScreenX(quad), 115); // its top-right corner
    // The width is signed: from 115 the flipped quad runs 32 pixels to the left.
    EXPECT_FLOAT_EQ(view.getScreenWidth(quad), -32);
}

} // namespace
} // namespace tessaly
