#include "RenderTestSupport.h"
#include "support/CountingGl.h"

#include "gl/GlContext.h"
#include "gl/PixelReadback.h"
#include "isoEngine/isoRenderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

using iso::View;
namespace {

constexpr int kGardenWidth = 160;
constexpr int kGardenHeight = 120;
constexpr int kGardenRows = 10;
constexpr int kRowBuildings = 24;
constexpr int kFloorTiles = 10 * 8;

// A 16 x 16 premultiplied texture of four quarters, two of them translucent, in colours of its own:
// where quads overlap, the picture shows which was drawn last.
GLuint makeGardenTexture(Gl& gl, int seed)
{
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int quarter = (y / 8) * 2 + x / 8;
            const int alpha = quarter == 0 ? 255 : quarter == 1 ? 160 : quarter == 2 ? 90 : 255;
            std::uint8_t* p = pixels.data() + (y * 16 + x) * 4;
            p[0] = std::uint8_t((seed * 70 + quarter * 40) % 256 * alpha / 255);
            p[1] = std::uint8_t((seed * 110 + x * 9) % 256 * alpha / 255);
            p[2] = std::uint8_t((seed * 50 + y * 13) % 256 * alpha / 255);
            p[3] = std::uint8_t(alpha);
        }
    return test::uploadNearestTexture16(gl, pixels);
}

// A garden on Mesa's real OpenGL ES 1.1, headless, under the flat camera: a floor of tiles in one
// texture behind ten overlapping rows of buildings, every row in one of three textures, the rows in
// turn (rows 0 and 3 share a texture but are not next to each other in the draw order). In a row
// the buildings stand 6 pixels apart, 16 wide: each covers part of the one drawn before it.
class BatchedGarden : public test::RenderTest {
protected:
    void SetUp() override
    {
        test::RenderTest::SetUp();
        auto context = GlContext::createHeadless();
        ASSERT_TRUE(context) << context.error();
        m_context = std::move(context).value();
        m_renderer = std::make_unique<Renderer>(gl);
        gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, kGardenWidth, kGardenHeight);
        ASSERT_TRUE(m_renderer->initialize());
        view = std::make_unique<View>(gl, 0, 0, kGardenWidth, kGardenHeight, -100, 100);
        // The pictures here are 16 texels wide: every opaque middle goes first, however small.
        view->setSmallestOpaqueMiddle(1);
        test::setFlatCamera(*view);
        m_renderer->addView(view.get());
        for (int t = 0; t < 4; ++t)
            textures.push_back(makeGardenTexture(gl, t + 1));
        for (int i = 0; i < kFloorTiles; ++i)
            add(float(-80 + (i % 10) * 16), float(-60 + (i / 10) * 16), -50, textures[3]);
        for (int r = 0; r < kGardenRows; ++r)
            for (int i = 0; i < kRowBuildings; ++i)
                add(float(-84 + i * 6), float(-60 + r * 10), float(r), textures[r % 3]);
        ASSERT_EQ(gl.getError(), GLenum(GL_NO_ERROR));
    }
    void TearDown() override
    {
        quads.clear();
        view.reset();
        m_renderer.reset();
        test::RenderTest::TearDown();
    }

    BillboardRenderable& add(float x, float y, float z, GLuint texture)
    {
        quads.push_back(std::make_unique<BillboardRenderable>(x, y, z));
        quads.back()->setTexture(texture, 16, 16, 0, 0);
        EXPECT_TRUE(view->addRenderable(quads.back().get()));
        return *quads.back();
    }
    BillboardRenderable& building(int row, int index)
    {
        return *quads[std::size_t(kFloorTiles + row * kRowBuildings + index)];
    }

    // One frame, counted, as the view draws it or with every renderable drawn by itself.
    std::vector<std::uint8_t> frame(bool eachByItself = false)
    {
        view->setDrawEachByItself(eachByItself);
        gl.resetCounts();
        m_renderer->update();
        m_renderer->render();
        EXPECT_EQ(gl.getError(), GLenum(GL_NO_ERROR)) << "after the frame";
        auto image = readBoundFramebuffer(gl);
        EXPECT_TRUE(image) << image.error();
        view->setDrawEachByItself(false);
        return image ? std::move(image).value().rgba : std::vector<std::uint8_t> {};
    }

    static ::testing::AssertionResult samePicture(
        const std::vector<std::uint8_t>& batched, const std::vector<std::uint8_t>& reference)
    {
        if (batched.size() != reference.size() || batched.empty())
            return ::testing::AssertionFailure()
                << "pictures of " << batched.size() << " and " << reference.size() << " bytes";
        int differing = 0;
        int first = -1;
        for (std::size_t i = 0; i < batched.size(); i += 4)
            if (!std::equal(batched.begin() + long(i), batched.begin() + long(i) + 4, reference.begin() + long(i))) {
                ++differing;
                if (first < 0)
                    first = int(i / 4);
            }
        if (differing == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % kGardenWidth
                                             << ", " << first / kGardenWidth << ")";
    }

    std::unique_ptr<GlContext> m_context;
    test::CountingGl gl;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<View> view;
    std::vector<GLuint> textures;
    std::vector<std::unique_ptr<BillboardRenderable>> quads;
};

TEST_F(BatchedGarden, ManyBuildingsOfFewTexturesTakeOneDrawPerRunAndShowTheSamePicture)
{
    // A tinted building splits its row's run in three; a hidden one splits nothing. One more draw
    // writes the depth of the opaque middles first: every shown quad's but the translucent one's.
    building(3, 7).setColor(0.5f, 0.5f, 0.5f, 0.5f);
    building(5, 11).setVisible(false);
    const auto batched = frame();
    EXPECT_EQ(gl.drawCalls, 1 + kGardenRows + 2 + 1);
    EXPECT_EQ(view->lastOpaqueMiddles(), std::size_t(kFloorTiles + kGardenRows * kRowBuildings - 2));
    // At the game's smallest middle these 6 x 6 pixel ones are left out: the frame paints them.
    view->setSmallestOpaqueMiddle(View::kSmallestOpaqueMiddle);
    const auto withoutMiddles = frame();
    EXPECT_EQ(view->lastOpaqueMiddles(), 0u);
    EXPECT_EQ(gl.drawCalls, 1 + kGardenRows + 2);
    EXPECT_TRUE(samePicture(withoutMiddles, batched));
    view->setSmallestOpaqueMiddle(1);
    const auto reference = frame(true);
    EXPECT_EQ(gl.drawCalls, kFloorTiles + kGardenRows * kRowBuildings - 1);
    EXPECT_TRUE(samePicture(batched, reference));
    // A frame with nothing changed sends nothing to the buffers.
    view->setModelMatrix(Matrix44::identity()); // a frame is due; nothing moves
    frame();
    EXPECT_TRUE(gl.uploads.empty()) << gl.uploads.begin()->second.bytes << " bytes";
}

TEST_F(BatchedGarden, ADraggedBuildingIsTheOnlyOneUploadedAndIsDrawnInItsNewPlace)
{
    frame();
    // Dragged 13 pixels along its row: it passes two neighbours in the draw order.
    BillboardRenderable& dragged = building(4, 10);
    const Vector4 p = dragged.position();
    dragged.setPosition(p.x + 13, p.y, p.z);
    const auto batched = frame();
    // The dragged one alone: its vertices at its new depth and its opaque middle (four vertices of
    // x, y and depth each); its texcoords are the same, and the two it passed keep their depths.
    constexpr long kPlaced = long(4 * 3 * sizeof(float));
    EXPECT_EQ(gl.uploads[GL_ARRAY_BUFFER].calls, 2);
    EXPECT_EQ(gl.uploads[GL_ARRAY_BUFFER].bytes, 2 * kPlaced);
    EXPECT_EQ(gl.uploads[GL_ELEMENT_ARRAY_BUFFER].calls, 2);
    EXPECT_EQ(gl.uploads[GL_ELEMENT_ARRAY_BUFFER].bytes, long(2 * 3 * 6 * sizeof(std::uint16_t)))
        << "the indices of the three buildings whose places in the order changed, drawn and middles";
    EXPECT_EQ(gl.drawCalls, 1 + kGardenRows + 1);
    EXPECT_TRUE(samePicture(batched, frame(true)));
}

// A garden gaining or losing a building changes the size of the vertex and texcoord arrays: only
// the slots that changed go to their buffers, never the arrays whole (their buffers grow with room
// to spare). The opaque middles are left out here: their buffer is counted on the same target.
TEST_F(BatchedGarden, ABuildingMoreOrFewerSendsOnlyItsSlots)
{
    view->setSmallestOpaqueMiddle(1e9f);
    frame();
    // At most a quad's four vertices (as projected, four floats each) and its four texture
    // coordinates.
    constexpr long kOneQuad = long(4 * 4 * sizeof(float) + 4 * 2 * sizeof(float));
    const long wholeArrays = long(view->vertexArraySize()) * long(4 * sizeof(float) + 2 * sizeof(float));
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "one more, drawn last", [&] { add(60, 40, 30, textures[1]); } },
        { "another one more", [&] { add(-60, 40, 31, textures[2]); } },
        { "the last one gone", [&] { quads.pop_back(); } },
        { "one more into its slot", [&] { add(-50, 30, 32, textures[0]); } },
    };
    for (const Step& step : steps) {
        step.change();
        frame();
        EXPECT_LE(gl.uploads[GL_ARRAY_BUFFER].bytes, kOneQuad)
            << step.name << ": the whole arrays are " << wholeArrays << " bytes";
    }
}

// A pan drawn whole that brings quads in, behind every building, sends their vertices at their
// depths and their opaque middles, never those of the quads already on the screen (each keeps its
// depth while its place among the others holds).
TEST_F(BatchedGarden, APanBringingQuadsInBehindTheOthersSendsOnlyTheirVertices)
{
    constexpr int kComing = 12;
    for (int i = 0; i < kComing; ++i)
        add(float(-80 + i * 13), -190, -40, textures[i % 3]);
    view->setLastPictureMoved(false);
    view->setPanByTranslation(true);
    frame();
    const std::vector<int> before = view->drawOrder();
    Matrix44 m;
    m.translate(0, 110, 0);
    view->setViewMatrix(m);
    const auto panned = frame();
    int came = 0;
    for (int id : view->drawOrder())
        came += std::find(before.begin(), before.end(), id) == before.end() ? 1 : 0;
    ASSERT_GE(came, kComing) << "the quads beyond the top edge come in";
    // Each quad that came: four vertices of x, y and depth, and as many for its middle.
    constexpr long kQuadAtDepth = long(4 * 3 * sizeof(float));
    EXPECT_LE(gl.uploads[GL_ARRAY_BUFFER].bytes, 2 * came * kQuadAtDepth)
        << came << " came of " << view->drawOrder().size() << " drawn";
    EXPECT_TRUE(samePicture(panned, frame(true)));
}

// A pan draws the vertices kept from the last projection under a translation: nothing goes to the
// buffers, yet the picture, the positions and the picking are those of projecting everything again,
// also for a building brought in from beyond the screen's edge. Moving the last picture, only the
// strips the pan uncovered are drawn, with the same picture. A pan past the cull margin projects
// nothing either (it tests the quads against the screen again), and still moves the picture.
TEST_F(BatchedGarden, APanMovesTheKeptPictureAndShowsWhatProjectingAgainShows)
{
    BillboardRenderable& beyondEdge = add(-125, -30, 20, textures[1]); // right edge at -109, the screen's at -80
    struct Pan {
        float x, y;
        bool tinted = false; // a building tinted in the same frame
    };
    const Pan pans[] = {
        { 7, -5 },
        { 45, 0 }, // the building beyond the left edge comes in
        { -64, 64 },
        { 0, -1 },
        { 0, -40 }, // the bottom rows of the floor come in
        { 3, 90 }, // past the cull margin
        { 3, 90, true },
    };
    const auto camera = [&](float x, float y) {
        Matrix44 m;
        m.translate(x, y, 0);
        view->setViewMatrix(m);
    };
    for (const bool pictureMoved : { true, false })
        for (const Pan& pan : pans) {
            const std::string name = std::to_string(int(pan.x)) + ", " + std::to_string(int(pan.y))
                + (pictureMoved ? ", picture moved" : ", drawn whole");
            view->setLastPictureMoved(pictureMoved);
            view->setPanByTranslation(false);
            camera(0, 0);
            frame();
            view->setPanByTranslation(true);
            camera(pan.x, pan.y);
            if (pan.tinted)
                building(1, 12).setColor(0.5f, 0.5f, 0.5f, 1); // in the moved part of the picture
            const std::vector<Vector4> kept(view->vertices(), view->vertices() + view->vertexArraySize());
            const auto panned = frame();
            // Quads that came or went change the order (and so the depths placed by it), never a
            // projected vertex.
            const bool noneProjected = kept.size() == view->vertexArraySize()
                && std::memcmp(kept.data(), view->vertices(), kept.size() * sizeof(Vector4)) == 0;
            const Vector2 shift = view->screenShift();
            const std::size_t redrawn = view->lastRedrawnPixels();
            const float x = view->getScreenX(beyondEdge);
            const float y = view->getScreenY(beyondEdge);
            // Where a building in the middle stands, on the screen.
            const float pickX = view->getScreenX(building(5, 12)) + 3;
            const float pickY = view->getScreenY(building(5, 12)) + 3;
            std::vector<Renderable*> picked;
            view->pick(pickX, pickY, picked);

            view->setPanByTranslation(false);
            camera(pan.x, pan.y);
            const auto projected = frame();
            EXPECT_TRUE(samePicture(panned, projected)) << name;
            EXPECT_TRUE(noneProjected) << name;
            EXPECT_NEAR(shift.x, pan.x, 1e-3) << name;
            EXPECT_NEAR(shift.y, pan.y, 1e-3) << name;
            const int dx = int(std::abs(pan.x));
            const int dy = int(std::abs(pan.y));
            EXPECT_EQ(redrawn,
                std::size_t(pictureMoved && !pan.tinted ? dx * kGardenHeight + (kGardenWidth - dx) * dy
                                                        : kGardenWidth * kGardenHeight))
                << name;
            EXPECT_NEAR(x, view->getScreenX(beyondEdge), 1e-3) << name;
            EXPECT_NEAR(y, view->getScreenY(beyondEdge), 1e-3) << name;
            std::vector<Renderable*> pickedProjected;
            view->pick(pickX, pickY, pickedProjected);
            EXPECT_EQ(picked, pickedProjected) << name;
            EXPECT_FALSE(picked.empty()) << name;
        }
    EXPECT_TRUE(view->isInViewBit(&beyondEdge));
}

// What only a drawing frame needs is given back while the garden stands still: the next pan makes
// its copy of the picture again, the next whole frame sends its buffers whole, and both show the
// picture of drawing every renderable by itself.
TEST_F(BatchedGarden, AfterItsScratchWasGivenBackAViewShowsTheSamePicture)
{
    const auto camera = [&](float x, float y) {
        Matrix44 m;
        m.translate(x, y, 0);
        view->setViewMatrix(m);
    };
    view->setLastPictureMoved(true);
    view->setPanByTranslation(true);
    camera(0, 0);
    frame();
    camera(6, -4);
    frame();
    ASSERT_TRUE(view->hasPictureCopy());
    view->releaseScratch();
    EXPECT_FALSE(view->hasPictureCopy());
    camera(11, 3);
    const auto moved = frame();
    EXPECT_TRUE(view->hasPictureCopy());
    EXPECT_LT(view->lastRedrawnPixels(), std::size_t(kGardenWidth * kGardenHeight)) << "the picture was moved";
    EXPECT_TRUE(samePicture(moved, frame(true))) << "a pan after the copy went";

    view->releaseScratch();
    building(3, 7).setColor(0.5f, 0.25f, 1, 1);
    const auto whole = frame();
    EXPECT_TRUE(samePicture(whole, frame(true))) << "a whole frame after its buffers' copies went";
}

// After each change, the batched frame (uploading only what changed since the frame before)
// shows what drawing every renderable by itself from whole arrays shows.
TEST_F(BatchedGarden, EveryKindOfChangeShowsTheSamePictureAsDrawingEachByItself)
{
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "drag across rows", [&] { building(2, 5).setPosition(-50, -12, 6.5f); } },
        { "hide", [&] { building(6, 3).setVisible(false); } },
        { "show again", [&] { building(6, 3).setVisible(true); } },
        { "tint", [&] { building(1, 20).setColor(0.25f, 0.5f, 0.75f, 0.75f); } },
        { "other texture", [&] { building(7, 8).setTexture(textures[0], 16, 16, 0, 0); } },
        { "flip", [&] { building(8, 9).setFlipped(true); } },
        { "remove", [&] { quads.erase(quads.begin() + kFloorTiles + 5 * kRowBuildings + 2); } },
        { "add into the freed slot", [&] { add(-30, -25, 4.5f, textures[2]); } },
        { "out of view", [&] { building(9, 0).setPosition(-400, 0, 9); } },
        { "pan",
            [&] {
                Matrix44 camera;
                camera.translate(7, -5, 0);
                view->setViewMatrix(camera);
            } },
        { "zoom", [&] { test::setFlatCamera(*view, 1.5f); } },
    };
    frame();
    for (const Step& step : steps) {
        step.change();
        const auto batched = frame();
        EXPECT_TRUE(samePicture(batched, frame(true))) << step.name;
    }
}

} // namespace
} // namespace tessaly
