/*
 * Draws quads through a real OpenGL ES context without a window and compares the pixels read back
 * with colours worked out by hand. One group of tests drives the renderer and a view directly,
 * frame by frame. The other goes through ES1Renderer, which takes its context and storage from a
 * layer, asks a provider for the world and presents what the world draws. In both, a context has
 * to exist before the renderer is made, and storage before it is initialized.
 */
#include "RenderTestSupport.h"

#include "gl/GlContext.h"
#include "gl/GlesBackend.h"
#include "gl/OffscreenLayer.h"
#include "gl/PixelReadback.h"
#include "isoEngine/isoRenderer/EAGLView.h"
#include "isoEngine/isoRenderer/ES1Renderer.h"
#include "isoEngine/isoRenderer/RenderWorld.h"
#include "isoEngine/isoRenderer/Renderer.h"

#include <array>
#include <cstdlib>
#include <memory>

namespace tessaly {

using iso::View;
namespace {

using Rgba = std::array<int, 4>;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// The garden colour (0.41, 0.61, 0.12) in 8 bits.
constexpr Rgba kGarden { 105, 156, 31, 255 };

// A 16 x 16 premultiplied texture: opaque red, opaque green / half-transparent white,
// transparent, in its four 8 x 8 quarters (top-left, top-right / bottom-left, bottom-right).
constexpr Rgba kRed { 255, 0, 0, 255 };
constexpr Rgba kGreen { 0, 255, 0, 255 };
constexpr Rgba kHalfWhite { 128, 128, 128, 128 };
constexpr Rgba kClear { 0, 0, 0, 0 };

// ONE, ONE_MINUS_SRC_ALPHA over the garden colour.
Rgba over(const Rgba& src, const Rgba& dst)
{
    // Source channels are already multiplied by alpha, so only the destination is weighted. Half
    // white over the garden colour gives red 128 + 105 * 127 / 255 = 180, and in full (180, 205,
    // 143, 255). The division truncates; the tolerance in near() absorbs the difference from the
    // GL's own rounding.
    Rgba out;
    for (int i = 0; i < 4; ++i)
        out[i] = src[i] + dst[i] * (255 - src[3]) / 255;
    return out;
}

::testing::AssertionResult near(const PixelImage& image, int x, int y, const Rgba& expected, int tolerance = 2)
{
    // Rows count from the top of the picture, as in the view: the quad's upper quarters are
    // expected at the smaller y.
    const std::uint8_t* p = image.pixel(x, y);
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(p[i]) - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                << ", " << int(p[3]) << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                << ", " << expected[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

// Fills the texels row by row, four bytes each, so texel (8, 0), the first green one, starts at
// byte 32. Needs a current context for the upload.
GLuint makeQuarterTexture(Gl& gl)
{
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Rgba& c = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kHalfWhite : kClear);
            for (int i = 0; i < 4; ++i)
                pixels[(y * 16 + x) * 4 + i] = std::uint8_t(c[i]);
        }
    }
    return test::uploadNearestTexture16(gl, pixels);
}

// The renderer on Mesa's real OpenGL ES 1.1, headless: a 64 x 48 framebuffer and one view.
class RenderOnMesa : public test::RenderTest {
protected:
    void SetUp() override
    {
        test::RenderTest::SetUp();
        auto context = GlContext::createHeadless();
        ASSERT_TRUE(context) << context.error();
        m_context = std::move(context).value();
        m_renderer = std::make_unique<Renderer>(m_gl);
        // GL gives storage to the renderbuffer bound at this moment, so the call stands after the
        // renderer is made and before initialize(), which needs a framebuffer with a size.
        m_gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, kWidth, kHeight);
        ASSERT_TRUE(m_renderer->initialize());
        m_view = std::make_unique<View>(m_gl, 0, 0, kWidth, kHeight, -100, 100);
        test::setFlatCamera(*m_view);
        m_renderer->addView(m_view.get());
        m_texture = makeQuarterTexture(m_gl);
        ASSERT_EQ(m_gl.getError(), GLenum(GL_NO_ERROR));
    }
    void TearDown() override
    {
        // The view and the renderer go while m_context is still alive; as the first member
        // declared here, the context is destroyed after the others. Both pointers may be null if
        // SetUp stopped early, and reset() accepts that.
        m_view.reset();
        m_renderer.reset();
        test::RenderTest::TearDown();
    }

    // Runs one whole frame and reads it back. The update must come first, since it carries changes
    // to quads and camera into the arrays that render() draws. The checks are EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value; a failed readback
    // gives an empty image.
    PixelImage frame()
    {
        m_renderer->update();
        m_renderer->render();
        EXPECT_EQ(m_gl.getError(), GLenum(GL_NO_ERROR)) << "after the frame";
        auto image = readBoundFramebuffer(m_gl);
        EXPECT_TRUE(image) << image.error();
        return image ? std::move(image).value() : PixelImage {};
    }

    std::unique_ptr<GlContext> m_context;
    GlesBackend m_gl;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<View> m_view;
    GLuint m_texture = 0;
};

TEST_F(RenderOnMesa, AnEmptyFrameIsTheGardenColour)
{
    const PixelImage image = frame();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 5)
            ASSERT_TRUE(near(image, x, y, kGarden, 1));
    // The steps above end at x = 60 and y = 42, so the far corner gets its own check.
    EXPECT_TRUE(near(image, kWidth - 1, kHeight - 1, kGarden, 1));
}

TEST_F(RenderOnMesa, APremultipliedQuadLandsOnItsPixels)
{
    // World (-8, -8) under the flat camera: the quad covers pixels 24..39 x 16..31.
    BillboardRenderable quad(-8, -8, 0);
    quad.setTexture(m_texture, 16, 16, 0, 0);
    ASSERT_TRUE(m_view->addRenderable(&quad));
    const PixelImage image = frame();
    struct Probe {
        int x;
        int y;
        Rgba expected;
    };
    // The probes take the first and last pixels of the quarters and the pixels just beyond the
    // quad, so a shift by a single pixel shows up.
    const Probe probes[] = {
        { 24, 16, kRed },
        { 31, 23, kRed },
        { 32, 16, kGreen },
        { 39, 23, kGreen },
        { 24, 24, over(kHalfWhite, kGarden) },
        { 31, 31, over(kHalfWhite, kGarden) },
        { 32, 24, kGarden }, // transparent quarter
        { 39, 31, kGarden },
        { 23, 16, kGarden }, // just outside each edge
        { 40, 16, kGarden },
        { 24, 15, kGarden },
        { 24, 32, kGarden },
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(image, p.x, p.y, p.expected));
}

TEST_F(RenderOnMesa, AFlippedQuadIsMirroredAboutItsAnchor)
{
    // Anchored at its top-left corner, the flipped quad hangs to the left of the anchor.
    BillboardRenderable quad(8, -8, 0);
    quad.setTexture(m_texture, 16, 16, 0, 0);
    quad.setFlipped(true);
    ASSERT_TRUE(m_view->addRenderable(&quad));
    const PixelImage image = frame();
    // The anchor is at pixel x = 32 + 8 = 40, so the quad again covers 24..39, now with the green
    // quarter on the left.
    EXPECT_TRUE(near(image, 24, 16, kGreen));
    EXPECT_TRUE(near(image, 39, 16, kRed));
    EXPECT_TRUE(near(image, 39, 31, over(kHalfWhite, kGarden)));
    EXPECT_TRUE(near(image, 24, 31, kGarden));
}

TEST_F(RenderOnMesa, TheTintScalesThePremultipliedColour)
{
    BillboardRenderable quad(-8, -8, 0);
    quad.setTexture(m_texture, 16, 16, 0, 0);
    quad.setColor(0.5f, 0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(m_view->addRenderable(&quad));
    const PixelImage image = frame();
    // All four channels are halved because the colour is premultiplied: red 255 becomes (128, 0,
    // 0, 128), which over the garden colour gives about (180, 77, 15, 255).
    EXPECT_TRUE(near(image, 24, 16, over({ 128, 0, 0, 128 }, kGarden), 3));
}

TEST_F(RenderOnMesa, NoGlErrorAfterAnyFrame)
{
    std::vector<std::unique_ptr<BillboardRenderable>> quads;
    // Three rounds of four steps: add a quad, flip it and move it away, zoom, then hide or erase.
    // The zoom of 1.5 set in frame 2 stays for the later frames.
    for (int frameNumber = 0; frameNumber < 12; ++frameNumber) {
        switch (frameNumber % 4) {
        case 0:
            quads.push_back(std::make_unique<BillboardRenderable>(float(frameNumber * 3 - 20), 0, 0));
            quads.back()->setTexture(m_texture, 16, 16, 8, 8);
            // The view gets a bare pointer; the vector keeps ownership.
            m_view->addRenderable(quads.back().get());
            break;
        case 1:
            quads.back()->setFlipped(true);
            quads.back()->setPosition(500, 0, 0); // out of view
            break;
        case 2: test::setFlatCamera(*m_view, 1.5f); break;
        case 3:
            quads.front()->setVisible(false);
            // True only in frame 11, once the third quad exists. The middle quad is destroyed with
            // no call to take it out of the view, and the frame after that must still run without
            // a GL error.
            if (quads.size() > 2)
                quads.erase(quads.begin() + 1);
            break;
        }
        frame();
        // frame() records failures without stopping, so this ends the loop at the first bad frame
        // and names it.
        ASSERT_FALSE(HasFailure()) << "frame " << frameNumber;
    }
}

// The whole chain from the GL view: an offscreen layer, the renderer object making the context
// and the storage, a world drawing one quad, and the present that reads the frame back.
class OneQuadWorld final : public RenderWorld {
public:
    explicit OneQuadWorld(Gl& gl)
        : m_gl(gl)
        , m_renderer(gl)
    {
    }
    // The backing size is read after the renderer's own initialize(), and the view is sized from
    // it, so the view covers the layer's 64 x 48 pixels.
    void initialize() override
    {
        initialized = m_renderer.initialize().ok();
        m_view = std::make_unique<View>(
            m_gl, 0, 0, float(m_renderer.getBackingWidth()), float(m_renderer.getBackingHeight()), -100, 100);
        test::setFlatCamera(*m_view);
        m_renderer.addView(m_view.get());
        m_texture = makeQuarterTexture(m_gl);
        m_quad.setTexture(m_texture, 16, 16, 0, 0);
        m_view->addRenderable(&m_quad);
    }
    void render() override
    {
        m_renderer.update();
        m_renderer.render();
    }
    // The update has to run before needsDraw(), because it is what picks up a moved quad. The
    // result tells the caller whether there is a new frame to present.
    bool renderIfChanged() override
    {
        m_renderer.update();
        if (!m_renderer.needsDraw())
            return false;
        m_renderer.render();
        return true;
    }
    void moveQuad(float x, float y) { m_quad.setPosition(x, y, 0); }
    bool initialized = false;

private:
    Gl& m_gl;
    Renderer m_renderer;
    std::unique_ptr<View> m_view;
    GLuint m_texture = 0;
    // Declared after m_view, so it is destroyed before the view that holds a pointer to it.
    BillboardRenderable m_quad { -8, -8, 0 };
};

class GlViewChain : public test::RenderTest { };

TEST_F(GlViewChain, DrawViewPresentsTheFrame)
{
    GlesBackend gl;
    std::unique_ptr<OneQuadWorld> world;
    auto layer = std::make_unique<OffscreenLayer>(kWidth, kHeight);
    OffscreenLayer& offscreen = *layer;
    PixelImage presented;
    // Runs during the present, while the finished frame is still bound. A failing ASSERT leaves
    // only the lambda; presented then stays empty and the width check below reports it.
    offscreen.setPresentHook([&](Gl& g) {
        auto image = readBoundFramebuffer(g);
        ASSERT_TRUE(image) << image.error();
        presented = std::move(image).value();
    });
    auto renderer = ES1Renderer::initWorld(
        offscreen,
        [&]() -> RenderWorld& {
            // The provider hands out a reference and the test keeps ownership, which lets it move
            // the quad later.
            world = std::make_unique<OneQuadWorld>(gl);
            return *world;
        },
        gl);
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(world->initialized);
    EXPECT_TRUE(offscreen.drawableProperties.opaque);
    EXPECT_FALSE(offscreen.drawableProperties.retainedBacking);
    renderer->render();
    EXPECT_EQ(gl.getError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(offscreen.presentCount(), 1);
    ASSERT_EQ(presented.width, kWidth);
    EXPECT_TRUE(near(presented, 0, 0, kGarden, 1));
    EXPECT_TRUE(near(presented, 24, 16, kRed));

    // Nothing changed: no frame is drawn or shown; a change draws and shows one.
    EXPECT_FALSE(renderer->renderIfChanged());
    EXPECT_EQ(offscreen.presentCount(), 1);
    world->moveQuad(0, 0);
    EXPECT_TRUE(renderer->renderIfChanged());
    EXPECT_EQ(offscreen.presentCount(), 2);
    // Drawing the moved quad used up the change, so a second call has nothing to show.
    EXPECT_FALSE(renderer->renderIfChanged());
    EXPECT_EQ(offscreen.presentCount(), 2);
    // At scope exit the renderer would be destroyed before the world. The explicit order removes
    // the world first, while the renderer still exists, and the layer last.
    world.reset();
    renderer.reset();
    layer.reset();
}

// Fails at one of two stages: with true no context is made; with false a real headless context is
// made, but the layer then refuses storage.
class FailingLayer final : public GlLayer {
public:
    explicit FailingLayer(bool contextFails)
        : m_contextFails(contextFails)
    {
    }
    Result<std::unique_ptr<GlContext>> createContext() override
    {
        if (m_contextFails)
            return Result<std::unique_ptr<GlContext>>::failure("no display");
        return GlContext::createHeadless();
    }
    bool renderbufferStorage(Gl&) override { return false; }
    bool presentRenderbuffer(Gl&) override { return true; }
    int pixelWidth() const override { return 0; }
    int pixelHeight() const override { return 0; }

private:
    bool m_contextFails;
};

TEST_F(GlViewChain, WithoutAContextOrStorageThereIsNoRenderer)
{
    // Must exist before the first initWorld() call, so that both messages are captured.
    test::ConsoleCapture console;
    GlesBackend gl;
    int worldsMade = 0;
    std::unique_ptr<OneQuadWorld> world;
    auto provider = [&]() -> RenderWorld& {
        ++worldsMade;
        world = std::make_unique<OneQuadWorld>(gl);
        return *world;
    };
    FailingLayer noContext(true);
    EXPECT_EQ(ES1Renderer::initWorld(noContext, provider, gl), nullptr);
    EXPECT_EQ(worldsMade, 0); // the world is never made without a context
    FailingLayer noStorage(false);
    EXPECT_EQ(ES1Renderer::initWorld(noStorage, provider, gl), nullptr);
    // This time the context succeeds, so the provider is called, but the refused storage keeps the
    // world from being initialized.
    EXPECT_EQ(worldsMade, 1);
    EXPECT_FALSE(world->initialized);
    EXPECT_TRUE(console.contains("no OpenGL ES 1 context"));
    EXPECT_TRUE(console.contains("no storage"));
    world.reset();
    // A GL view without a renderer draws nothing and does not fail.
    EAGLView view(std::make_unique<FailingLayer>(true), provider);
    EXPECT_EQ(view.renderer(), nullptr);
    view.layoutSubviews();
    view.drawView();
}

} // namespace
} // namespace tessaly
