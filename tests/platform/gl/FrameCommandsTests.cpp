#include "ColourFramebuffer.h"
#include "gl/FrameCommands.h"
#include "gl/GlContext.h"
#include "gl/GlesBackend.h"
#include "gl/PixelReadback.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <optional>

namespace tessaly {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class FrameCommandsOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto context = GlContext::createHeadless();
        ASSERT_TRUE(context) << context.error();
        m_context = std::move(context).value();
        m_framebuffer.emplace(m_gl, kWidth, kHeight);
        ASSERT_EQ(m_framebuffer->status(), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
        m_gl.getIntegerv(GL_FRAMEBUFFER_BINDING_OES, &m_boundFramebuffer);
        m_gl.getIntegerv(GL_RENDERBUFFER_BINDING_OES, &m_boundRenderbuffer);
    }
    void TearDown() override
    {
        if (!m_textures.empty())
            m_gl.deleteTextures(GLsizei(m_textures.size()), m_textures.data());
        m_framebuffer.reset();
    }

    // A frame of `draws` quads over the whole picture, each with another texture than the one
    // before, as a garden's buildings in painter's order are: blue and red in turns, `lastRed`
    // telling which comes last.
    void drawFrame(int draws, bool lastRed)
    {
        const std::array<std::array<std::uint8_t, 4>, 2> colours = { { { 0, 0, 255, 255 }, { 255, 0, 0, 255 } } };
        if (m_textures.empty()) {
            m_textures.resize(2);
            m_gl.genTextures(2, m_textures.data());
            for (int i = 0; i < 2; ++i) {
                m_gl.bindTexture(GL_TEXTURE_2D, m_textures[i]);
                m_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                m_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                m_gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, colours[i].data());
            }
        }
        static const GLfloat corners[] = { -1, -1, 1, -1, -1, 1, 1, 1 };
        static const GLfloat texcoords[] = { 0, 0, 1, 0, 0, 1, 1, 1 };
        m_gl.viewport(0, 0, kWidth, kHeight);
        m_gl.clearColor(0, 0, 0, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
        m_gl.enable(GL_TEXTURE_2D);
        m_gl.enableClientState(GL_VERTEX_ARRAY);
        m_gl.enableClientState(GL_TEXTURE_COORD_ARRAY);
        m_gl.vertexPointer(2, GL_FLOAT, 0, corners);
        m_gl.texCoordPointer(2, GL_FLOAT, 0, texcoords);
        for (int i = 0; i < draws; ++i) {
            const bool red = ((draws - 1 - i) % 2 == 0) == lastRed;
            m_gl.bindTexture(GL_TEXTURE_2D, m_textures[red ? 1 : 0]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        m_gl.disableClientState(GL_TEXTURE_COORD_ARRAY);
        m_gl.disableClientState(GL_VERTEX_ARRAY);
        m_gl.disable(GL_TEXTURE_2D);
    }

    std::unique_ptr<GlContext> m_context;
    GlesBackend m_gl;
    std::optional<test::ColourFramebuffer> m_framebuffer;
    GLint m_boundFramebuffer = 0;
    GLint m_boundRenderbuffer = 0;
    std::vector<GLuint> m_textures;
};

// The picture drawn before stays in the framebuffer, which stays bound with its renderbuffer: a
// read or a frame afterwards goes where it went before.
TEST_F(FrameCommandsOnMesa, ThePictureAndItsBindingsStayAsTheyWere)
{
    drawFrame(2, true);
    ASSERT_TRUE(releaseFinishedFrameCommands(m_gl));
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    m_gl.getIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    m_gl.getIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
    EXPECT_EQ(framebuffer, m_boundFramebuffer);
    EXPECT_EQ(renderbuffer, m_boundRenderbuffer);
    auto still = readBoundFramebuffer(m_gl);
    ASSERT_TRUE(still) << still.error();
    ASSERT_EQ(still->width, kWidth);
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { kWidth - 1, kHeight - 1 }, std::pair { 0, kHeight - 1 } }) {
        EXPECT_EQ(still->pixel(x, y)[0], 255) << x << "," << y;
        EXPECT_EQ(still->pixel(x, y)[2], 0) << x << "," << y;
    }

    drawFrame(2, false);
    auto next = readBoundFramebuffer(m_gl);
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(next->pixel(kWidth / 2, kHeight / 2)[2], 255);
    EXPECT_EQ(next->pixel(kWidth / 2, kHeight / 2)[0], 0);
    EXPECT_EQ(m_gl.getError(), GLenum(GL_NO_ERROR));
}

// A frame with a change of texture for every draw leaves megabytes of commands with the driver
// after it has been drawn and read; released, they go back to the heap.
TEST_F(FrameCommandsOnMesa, TheFinishedFramesCommandsGoBackToTheHeap)
{
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    };
    if (inUse() == 0)
        GTEST_SKIP() << "the allocator reports nothing (a sanitizer's)";
    constexpr int kDraws = 200;
    drawFrame(kDraws, true);
    ASSERT_TRUE(readBoundFramebuffer(m_gl));
    const double held = inUse();
    ASSERT_TRUE(releaseFinishedFrameCommands(m_gl));
    const double released = inUse();
    EXPECT_GT(held - released, 4.0) << "MiB in use: " << held << " after the frame, " << released << " released";
}

} // namespace
} // namespace tessaly
