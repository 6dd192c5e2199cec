#include "RenderTestSupport.h"

#include "gl/RecordingGl.h"

#include <memory>

namespace tessaly {

using iso::View;
namespace {

using test::RenderTest;

// A 200 x 100 view under the flat camera: a 16 x 16 quad at world (x, y, z) covers centred
// [x, x + 16) x [y, y + 16) and sorts by z.
class ViewOrder : public RenderTest {
protected:
    ViewOrder()
        : view(gl, 0, 0, 200, 100, -100, 100)
    {
        test::setFlatCamera(view);
    }
    BillboardRenderable& quad(float x, float y, float z, GLuint texture)
    {
        quads.push_back(std::make_unique<test::CountingQuad>(x, y, z));
        quads.back()->setTexture(texture, 16, 16, 0, 0);
        EXPECT_TRUE(view.addRenderable(quads.back().get()));
        return *quads.back();
    }
    std::vector<GLuint> drawnTextures()
    {
        gl.clearRecord();
        view.draw();
        std::vector<GLuint> textures;
        for (const auto& d : gl.draws())
            textures.push_back(d.texture);
        return textures;
    }

    RecordingGl gl;
    View view;
    std::vector<std::unique_ptr<test::CountingQuad>> quads;
};

struct SortCase {
    const char* name;
    std::vector<Vector4> quads; // x, y, z of quads with textures 1, 2, 3 ...
    std::vector<GLuint> order;
};

TEST_F(ViewOrder, SortingTable)
{
    const SortCase cases[] = {
        // z ascending; equal z by y descending.
        { "z then y", { { 0, 10, 2 }, { 0, 5, 1 }, { 0, 7, 1 } }, { 3, 2, 1 } },
        { "equal z and y by x descending", { { -5, 0, 1 }, { 5, 0, 1 }, { 0, 0, 1 } }, { 2, 3, 1 } },
        { "z beats y and x", { { 50, 40, 0.5f }, { -50, -40, 0.25f } }, { 2, 1 } },
        { "negative depths", { { 0, 0, -1 }, { 0, 0, -2 }, { 0, 0, 0 } }, { 2, 1, 3 } },
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        quads.clear();
        GLuint texture = 1;
        for (const Vector4& p : c.quads)
            quad(p.x, p.y, p.z, texture++);
        view.update();
        EXPECT_EQ(drawnTextures(), c.order);
    }
}

TEST_F(ViewOrder, DepthBiasMovesAQuadInFront)
{
    BillboardRenderable& ground = quad(0, 0, 1, 1);
    quad(0, 0, 0.5f, 2);
    view.update();
    EXPECT_EQ(drawnTextures(), (std::vector<GLuint> { 2, 1 }));
    ground.setDepthBias(0, 0, -3);
    view.update();
    EXPECT_EQ(drawnTextures(), (std::vector<GLuint> { 1, 2 }));
}

// A ground tile nearer than a building still lies under it: drawn before it and picked after it.
TEST_F(ViewOrder, TheGroundLayerLiesUnderEveryBuildingWhateverItsDepth)
{
    BillboardRenderable& tile = quad(0, 0, 5, 1);
    BillboardRenderable& building = quad(0, 0, 1, 2);
    view.update();
    EXPECT_EQ(drawnTextures(), (std::vector<GLuint> { 2, 1 }));
    tile.setDrawLayer(Renderable::kGroundLayer);
    view.update();
    EXPECT_EQ(drawnTextures(), (std::vector<GLuint> { 1, 2 }));
    std::vector<Renderable*> picked;
    view.pick(108, 58, picked);
    EXPECT_EQ(picked, (std::vector<Renderable*> { &building, &tile }));
}

TEST_F(ViewOrder, PickingTable)
{
    BillboardRenderable& low = quad(0, 0, 1, 1); // covers [0, 16) x [0, 16)
    BillboardRenderable& high = quad(8, 8, 2, 2); // covers [8, 24) x [8, 24)
    BillboardRenderable& offscreen = quad(170, 0, 5, 3); // TL.x > 100 + 64: culled
    view.update();
    struct PickCase {
        float x; // viewport pixels (centre at 100, 50)
        float y;
        std::vector<Renderable*> expected;
    };
    const PickCase cases[] = {
        { 110, 60, { &high, &low } }, // both: the larger z first
        { 104, 54, { &low } }, { 120, 70, { &high } }, { 124, 74, {} }, // right and bottom edges are outside
        { 99.9f, 50, {} }, { 275, 55, {} }, // inside the culled quad, which is never picked
    };
    for (const PickCase& c : cases) {
        std::vector<Renderable*> picked;
        view.pick(c.x, c.y, picked);
        EXPECT_EQ(picked, c.expected) << "at " << c.x << ", " << c.y;
    }
    float u = -1;
    float v = -1;
    // The quad itself would answer the hit; it is left out because it is not in the draw order.
    ASSERT_TRUE(offscreen.hitTest(view, 175, 5, view.vertexSlotOf(&offscreen), u, v));
    EXPECT_FALSE(view.isInViewBit(&offscreen));
}

TEST_F(ViewOrder, FlippedQuadMeasuresUFromItsRightEdge)
{
    BillboardRenderable& q = quad(0, 0, 0, 1);
    q.setFlipped(true); // mirrored about its anchor: covers [-16, 0)
    view.update();
    float u = -1;
    float v = -1;
    // A quarter of the width from the right edge, half way down.
    ASSERT_TRUE(q.hitTest(view, -4, 8, view.vertexSlotOf(&q), u, v));
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(view.getScreenX(q), 100);
    EXPECT_EQ(view.getScreenWidth(q), -16);
    q.setFlipped(false);
    view.update();
    ASSERT_TRUE(q.hitTest(view, 4, 8, view.vertexSlotOf(&q), u, v));
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_EQ(view.getScreenX(q), 100);
    EXPECT_EQ(view.getScreenWidth(q), 16);
}

struct CullCase {
    float x;
    float y;
    bool inView;
};

// The viewport's left edge is at -100 and its top at -50 (centred); a quad stays in view until
// it is more than 64 pixels beyond an edge.
TEST_F(ViewOrder, CullingTable)
{
    const CullCase cases[] = {
        { 0, 0, true },
        { -180, 0, true }, // TR.x = -164, on the margin
        { -180.5f, 0, false },
        { 164, 0, true }, // TL.x on the right margin
        { 164.5f, 0, false },
        { 0, -130, true }, // BL.y = -114
        { 0, -130.5f, false },
        { 0, 114, true },
        { 0, 114.5f, false },
    };
    for (const CullCase& c : cases) {
        quads.clear();
        quad(c.x, c.y, 0, 7);
        view.update();
        EXPECT_EQ(view.isInViewBit(quads[0].get()), c.inView) << c.x << ", " << c.y;
        EXPECT_EQ(drawnTextures().size(), c.inView ? 1u : 0u) << c.x << ", " << c.y;
    }
}

TEST_F(ViewOrder, LeavingAndEnteringTheViewAreAnnounced)
{
    quad(0, 0, 0, 1);
    test::CountingQuad& q = *quads[0];
    view.update();
    ASSERT_EQ(q.visibilityChanges.size(), 1u);
    EXPECT_EQ(q.visibilityChanges[0], std::make_pair(true, false));
    q.setPosition(500, 0, 0);
    view.update();
    ASSERT_EQ(q.visibilityChanges.size(), 2u);
    EXPECT_EQ(q.visibilityChanges[1], std::make_pair(false, true));
    EXPECT_TRUE(view.drawOrder().empty());
    q.setPosition(400, 0, 0); // still out: nothing announced
    view.update();
    EXPECT_EQ(q.visibilityChanges.size(), 2u);
    q.setPosition(10, 0, 0);
    view.update();
    ASSERT_EQ(q.visibilityChanges.size(), 3u);
    EXPECT_EQ(q.visibilityChanges[2], std::make_pair(true, false));
    EXPECT_EQ(view.drawOrder().size(), 1u);
}

TEST_F(ViewOrder, InvisibleOrUntexturedQuadsAreNotDrawn)
{
    BillboardRenderable& hidden = quad(0, 0, 1, 1);
    quad(0, 0, 2, 2);
    quads.push_back(std::make_unique<test::CountingQuad>(0, 0, 3)); // no texture
    view.addRenderable(quads.back().get());
    hidden.setVisible(false);
    hidden.setColor(0.5f, 0.25f, 1, 0.5f);
    quads[1]->setColor(0.1f, 0.2f, 0.3f, 0.4f);
    view.update();
    gl.clearRecord();
    view.draw();
    ASSERT_EQ(gl.draws().size(), 1u);
    EXPECT_EQ(gl.draws()[0].texture, 2u);
    EXPECT_EQ(gl.draws()[0].color, (std::array<GLfloat, 4> { 0.1f, 0.2f, 0.3f, 0.4f }));
    const int first = view.vertexSlotOf(quads[1].get());
    EXPECT_EQ(gl.draws()[0].indices,
        (std::vector<unsigned> { unsigned(first), unsigned(first + 1), unsigned(first + 2), unsigned(first + 1),
            unsigned(first + 2), unsigned(first + 3) }));
    EXPECT_EQ(gl.draws()[0].mode, GLenum(GL_TRIANGLES));
}

} // namespace
} // namespace tessaly
