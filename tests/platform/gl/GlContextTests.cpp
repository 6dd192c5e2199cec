#include "ColourFramebuffer.h"
#include "gl/FramebufferExt.h"
#include "gl/GlContext.h"
#include "gl/GlesBackend.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Both ways of getting a headless context must give a working OpenGL ES 1.1 with framebuffer
// objects: the surfaceless one is what runs, the pbuffer one is the fallback.
class GlContextKinds : public ::testing::TestWithParam<bool> { };

TEST_P(GlContextKinds, GivesAnEs11ContextWithFramebufferObjects)
{
    const bool allowSurfaceless = GetParam();
    auto context = GlContext::createHeadless(GlContext::Options { allowSurfaceless });
    ASSERT_TRUE(context) << context.error();
    GlContext& ctx = *context.value();
    EXPECT_TRUE(ctx.isCurrent());
    EXPECT_EQ(ctx.kind(), allowSurfaceless ? GlContext::Kind::Surfaceless : GlContext::Kind::Pbuffer);
    EXPECT_NE(ctx.version().find("OpenGL ES-CM 1.1"), std::string::npos) << ctx.version();
    EXPECT_TRUE(ctx.hasExtension("GL_OES_framebuffer_object"));
    EXPECT_FALSE(ctx.hasExtension("GL_OES_framebuffer"));
    ASSERT_TRUE(FramebufferExt::get().complete());

    // A framebuffer of our own must be complete with one RGBA8 colour renderbuffer and no depth.
    GlesBackend gl;
    test::ColourFramebuffer framebuffer(gl, 32, 16);
    EXPECT_EQ(framebuffer.status(), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    EXPECT_EQ(gl.getError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Headless, GlContextKinds, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? "Surfaceless" : "Pbuffer"; });

TEST(GlContext, SwitchesBetweenTwoContexts)
{
    auto first = GlContext::createHeadless();
    ASSERT_TRUE(first) << first.error();
    auto second = GlContext::createHeadless();
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(second.value()->isCurrent());
    EXPECT_FALSE(first.value()->isCurrent());
    ASSERT_TRUE(first.value()->makeCurrent());
    EXPECT_TRUE(first.value()->isCurrent());
    // Dropping the current context leaves no context current rather than a dangling one.
    first = Result<std::unique_ptr<GlContext>>::failure("dropped");
    EXPECT_FALSE(second.value()->isCurrent());
    EXPECT_TRUE(second.value()->makeCurrent());
}

} // namespace
} // namespace tessaly
