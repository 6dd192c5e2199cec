#include "ColourFramebuffer.h"
#include "gl/GlesBackend.h"
#include "gl/OffscreenLayer.h"
#include "gl/PendingGlContext.h"
#include "gl/PixelReadback.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tessaly {
namespace {

using Made = PendingGlContext::Made;

// The context is made on another thread and must work here: current on this thread only once
// made current here, drawing into a framebuffer of its own and reading the pixels back.
TEST(PendingGlContext, ContextMadeOnAnotherThreadDrawsHere)
{
    auto pending = PendingGlContext::startHeadless();
    auto context = pending->take();
    ASSERT_TRUE(context) << context.error();
    GlContext& ctx = *context.value();
    EXPECT_FALSE(ctx.isCurrent());
    ASSERT_TRUE(ctx.makeCurrent());
    EXPECT_TRUE(ctx.isCurrent());

    {
        GlesBackend gl;
        test::ColourFramebuffer framebuffer(gl, 4, 2);
        ASSERT_EQ(framebuffer.status(), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
        gl.clearColor(1, 0, 0, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
        auto pixels = readPixels(gl, 4, 2);
        ASSERT_TRUE(pixels) << pixels.error();
        EXPECT_EQ(pixels.value().rgba[0], 255);
        EXPECT_EQ(pixels.value().rgba[1], 0);
    }

    // Handed over once: a second take is an error, not a second context.
    auto again = pending->take();
    EXPECT_FALSE(again);
    EXPECT_NE(again.error().find("handed over already"), std::string::npos) << again.error();
}

// What the making thread failed with reaches the taker, and through the layer the renderer's
// error path; the making runs on a thread other than the taker's.
TEST(PendingGlContext, FailureOnTheMakingThreadReachesTheTaker)
{
    std::thread::id madeOn;
    auto pending = std::make_shared<PendingGlContext>([&madeOn] {
        madeOn = std::this_thread::get_id();
        return Made::failure("eglInitialize failed (EGL error 0x3001)");
    });
    OffscreenLayer layer(8, 8, pending);
    auto context = layer.createContext();
    ASSERT_FALSE(context);
    EXPECT_EQ(context.error(), "eglInitialize failed (EGL error 0x3001)");
    EXPECT_NE(madeOn, std::this_thread::get_id());
    EXPECT_TRUE(pending->isTaken());
}

// Readiness is what lets the start-up ask for the world without blocking: not before the making
// thread is done, at once after, and for good once taken.
TEST(PendingGlContext, ReadyOnlyOnceTheMakingThreadIsDone)
{
    std::promise<void> release;
    auto released = release.get_future().share();
    auto pending = std::make_shared<PendingGlContext>([released] {
        released.wait();
        return Made::failure("no driver here");
    });
    EXPECT_FALSE(pending->isReady()) << "not started";
    pending->start();
    EXPECT_FALSE(pending->isReady()) << "still making";
    release.set_value();
    // The making thread ends on its own; the guard is only against a hang.
    for (int spins = 0; !pending->isReady() && spins < 100'000'000; ++spins)
        std::this_thread::yield();
    EXPECT_TRUE(pending->isReady());
    EXPECT_FALSE(pending->take());
    EXPECT_TRUE(pending->isReady());
}

// A context never taken goes with its pending holder, which waits for the making thread.
TEST(PendingGlContext, UntakenContextIsDroppedSafely)
{
    auto pending = PendingGlContext::startHeadless();
    pending.reset();
    // The driver still gives contexts afterwards.
    auto context = GlContext::createHeadless();
    ASSERT_TRUE(context) << context.error();
    EXPECT_TRUE(context.value()->isCurrent());
}

// Whoever waits for the making thread hears once it is done: on that thread when asked before,
// at once on the asking thread when asked after; a failure is done all the same.
TEST(PendingGlContext, WhenReadyRunsOnceTheMakingThreadIsDone)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto pending = std::make_shared<PendingGlContext>([released] {
        released.wait();
        return Made::failure("no display");
    });
    pending->start();
    std::promise<std::thread::id> heardOn;
    auto heard = heardOn.get_future();
    pending->whenReady([&heardOn] { heardOn.set_value(std::this_thread::get_id()); });
    EXPECT_FALSE(pending->isReady());
    release.set_value();
    EXPECT_NE(heard.get(), std::this_thread::get_id());
    EXPECT_TRUE(pending->isReady());

    int late = 0;
    pending->whenReady([&late] { ++late; });
    EXPECT_EQ(late, 1);
}

} // namespace
} // namespace tessaly
