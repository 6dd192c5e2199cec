// The heap of the headless game while a building rises, while its tap-to-finish waits and once it
// is finished: each stage draws frames on the software GL driver with nothing reading them back,
// and none of them may hold on to what those frames used.
#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "app/links/GardenWorld.h"
#include "isoEngine/World.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A sanitizer's allocator keeps its own count; the C library's then sees next to nothing.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace tessaly::test {
namespace {

// Game seconds each stage runs before it is measured, and then between its two measures.
constexpr double kWarmUpSeconds = 5;
constexpr double kMeasuredSeconds = 20;
// What a stage may gain over its measured seconds: a frame's worth of the driver's commands and
// buffers, far below what keeping the stage's 400 frames would take.
constexpr double kGrowthBoundMiB = 6;

double heapInUseMiB()
{
    if (__sanitizer_get_current_allocated_bytes)
        return double(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

struct Stage {
    const char* name;
    // The steps that bring the garden to the stage.
    std::vector<const char*> steps;
    // The garden draws on every frame of the stage: the rising building's picture stands, so the
    // camera moves back and forth a little each frame, as a finger's small drags would.
    bool drawsEveryFrame;
};

class ConstructionMemory : public GameSessionFixture {
protected:
    std::uint64_t framesDrawn() { return session().root().gameViewController()->framesDrawn(); }
};

TEST_F(ConstructionMemory, TheHeapStaysFlatWhileAPavilionRisesWaitsAndStands)
{
    // The pavilion (60 s) is bought with the server's clock held, so it stays under
    // construction until the clock is let go.
    const std::vector<Stage> stages {
        { "under construction",
            { "server clock 1300000000", "force-garden-mode create 1201", "garden-drag preview 7 7",
                "garden-press placement.acceptButton", "wait notification activateIsoLayer", "advance 0.5",
                "garden-press placement.cancelButton", "advance 1" },
            true },
        { "its tap-to-finish up", { "server clock 1300000200", "construction-wait 1201 within 200" }, false },
        { "finished", { "construction-tap 1201", "wait notification activateIsoLayer" }, false },
    };
    auto ready = session().runToReady();
    ASSERT_TRUE(ready) << ready.error();
    ASSERT_TRUE(session().step("advance 2"));
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        for (const char* step : stage.steps) {
            const Status done = session().step(step);
            ASSERT_TRUE(done) << step << ": " << done.error();
        }
        ASSERT_TRUE(session().step("advance " + std::to_string(kWarmUpSeconds)));
        const double before = heapInUseMiB();
        const std::uint64_t framesBefore = framesDrawn();
        if (stage.drawsEveryFrame) {
            World* world = GardenWorld::shared();
            ASSERT_NE(world, nullptr);
            for (int frame = 0; frame < int(kMeasuredSeconds * 20); ++frame) {
                GardenWorld::moveCamera(*world, world->world().x + (frame % 2 ? -20.0f : 20.0f), world->world().y);
                ASSERT_TRUE(session().step("advance 0.05"));
            }
        } else {
            ASSERT_TRUE(session().step("advance " + std::to_string(kMeasuredSeconds)));
        }
        const double after = heapInUseMiB();
        const std::uint64_t frames = framesDrawn() - framesBefore;
        if (stage.drawsEveryFrame) {
            EXPECT_GE(frames, std::uint64_t(kMeasuredSeconds * 15)) << "the garden is drawn on every frame";
        }
        EXPECT_LT(after - before, kGrowthBoundMiB)
            << "MiB in use: " << before << " then " << after << " after " << frames << " garden frames";
    }
}

} // namespace
} // namespace tessaly::test
