#include "ColourFramebuffer.h"
#include "gl/GlContext.h"
#include "gl/GlesBackend.h"
#include "gl/PixelReadback.h"
#include "gl/RecordingGl.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly {
namespace {

// A view 32 x 24 points shown at a scale of 2: its framebuffer is 64 x 48 pixels.
constexpr int kPointWidth = 32;
constexpr int kPointHeight = 24;
constexpr int kScale = 2;
constexpr int kPixelWidth = kPointWidth * kScale;
constexpr int kPixelHeight = kPointHeight * kScale;

class PixelReadbackOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto context = GlContext::createHeadless();
        ASSERT_TRUE(context) << context.error();
        m_context = std::move(context).value();
        m_framebuffer.emplace(m_gl, kPixelWidth, kPixelHeight);
        ASSERT_EQ(m_framebuffer->status(), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
        // Blue everywhere, red in the top-right pixel block (GL's rows count from the bottom).
        m_gl.clearColor(0, 0, 1, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(kPixelWidth - 8, kPixelHeight - 4, 8, 4);
        m_gl.clearColor(1, 0, 0, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override { m_framebuffer.reset(); }

    std::unique_ptr<GlContext> m_context;
    GlesBackend m_gl;
    std::optional<test::ColourFramebuffer> m_framebuffer;
};

TEST_F(PixelReadbackOnMesa, ReadsTheWholeFramebufferTopRowFirst)
{
    auto image = readBoundFramebuffer(m_gl);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, kPixelWidth);
    ASSERT_EQ(image->height, kPixelHeight);
    ASSERT_EQ(image->rgba.size(), std::size_t(kPixelWidth * kPixelHeight * 4));
    // The red block is in the top-right corner of the picture, only there.
    const std::uint8_t* topRight = image->pixel(kPixelWidth - 1, 0);
    EXPECT_EQ(topRight[0], 255);
    EXPECT_EQ(topRight[2], 0);
    const std::uint8_t* blockCorner = image->pixel(kPixelWidth - 8, 3);
    EXPECT_EQ(blockCorner[0], 255);
    const std::uint8_t* belowBlock = image->pixel(kPixelWidth - 1, 4);
    EXPECT_EQ(belowBlock[0], 0);
    EXPECT_EQ(belowBlock[2], 255);
    const std::uint8_t* bottomLeft = image->pixel(0, kPixelHeight - 1);
    EXPECT_EQ(bottomLeft[2], 255);
    EXPECT_EQ(bottomLeft[3], 255);
    EXPECT_EQ(m_gl.getError(), GLenum(GL_NO_ERROR));
}

TEST_F(PixelReadbackOnMesa, APointSizedReadMissesThePictureAPixelSizedReadKeeps)
{
    // The snapshot of a scaled view read at its point size loses the corner drawn at the top
    // right; at the framebuffer's pixel size it is there.
    auto pointSized = readPixels(m_gl, kPointWidth, kPointHeight);
    ASSERT_TRUE(pointSized) << pointSized.error();
    int redInPointRead = 0;
    for (int y = 0; y < kPointHeight; ++y)
        for (int x = 0; x < kPointWidth; ++x)
            redInPointRead += pointSized->pixel(x, y)[0] == 255;
    EXPECT_EQ(redInPointRead, 0);

    auto pixelSized = readPixels(m_gl, kPixelWidth, kPixelHeight);
    ASSERT_TRUE(pixelSized) << pixelSized.error();
    int redInPixelRead = 0;
    for (int y = 0; y < kPixelHeight; ++y)
        for (int x = 0; x < kPixelWidth; ++x)
            redInPixelRead += pixelSized->pixel(x, y)[0] == 255;
    EXPECT_EQ(redInPixelRead, 8 * 4);
}

// The game keeps its last frame and reads each new one into it: the buffer is reused and the new
// picture stands top row first, as a fresh read shows it.
TEST_F(PixelReadbackOnMesa, AKeptImageIsReadAgainInItsOwnBuffer)
{
    PixelImage kept;
    ASSERT_TRUE(readBoundFramebufferInto(m_gl, kept));
    const std::uint8_t* buffer = kept.rgba.data();
    m_gl.clearColor(0, 1, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 4); // bottom-left in GL's rows
    m_gl.clear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(readBoundFramebufferInto(m_gl, kept));
    EXPECT_EQ(kept.rgba.data(), buffer);
    auto fresh = readBoundFramebuffer(m_gl);
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_EQ(kept.rgba, fresh->rgba);
    EXPECT_EQ(kept.pixel(0, kPixelHeight - 1)[1], 255);
    EXPECT_EQ(kept.pixel(kPixelWidth - 1, 0)[0], 255);
}

TEST(PixelReadback, AsksTheBoundRenderbufferForItsPixelSize)
{
    RecordingGl gl;
    GLuint rb = 0;
    gl.genRenderbuffers(1, &rb);
    gl.bindRenderbuffer(GL_RENDERBUFFER_OES, rb);
    gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 2048, 1536);
    gl.clearRecord();
    auto image = readBoundFramebuffer(gl);
    ASSERT_TRUE(image) << image.error();
    const auto reads = gl.callsNamed("readPixels");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].args, (std::vector<double> { 0, 0, 2048, 1536, GL_RGBA, GL_UNSIGNED_BYTE }));
}

TEST(PixelReadback, RefusesSizesThatCannotBeAFramebuffer)
{
    struct Case {
        int w;
        int h;
    };
    for (Case c :
        { Case { 0, 10 }, Case { 10, 0 }, Case { -1, 10 }, Case { 10, -5 }, Case { 16385, 1 }, Case { 1, 1 << 30 } }) {
        RecordingGl gl;
        auto image = readPixels(gl, c.w, c.h);
        EXPECT_FALSE(image) << c.w << " x " << c.h;
        EXPECT_EQ(gl.count("readPixels"), 0u);
    }
}

TEST(PixelReadback, ReportsAGlErrorInsteadOfPixels)
{
    RecordingGl gl;
    gl.pushError(GL_INVALID_OPERATION);
    auto image = readPixels(gl, 4, 4);
    ASSERT_FALSE(image);
    EXPECT_NE(image.error().find(std::to_string(GL_INVALID_OPERATION)), std::string::npos);

    // A kept frame survives a failed read whole.
    PixelImage kept { 4, 4, std::vector<std::uint8_t>(64, 7) };
    gl.pushError(GL_INVALID_OPERATION);
    EXPECT_FALSE(readPixelsInto(gl, 4, 4, kept));
    EXPECT_EQ(kept.rgba, std::vector<std::uint8_t>(64, 7));
    EXPECT_EQ(kept.width, 4);
}

} // namespace
} // namespace tessaly
