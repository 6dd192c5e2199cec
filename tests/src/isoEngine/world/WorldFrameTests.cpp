/*
 * Checks what a frame of the world does beyond placing pictures: updating resources, firing due
 * queue entries, stepping animations and drawing. Tests move time with advance() and then run a
 * frame, so a due entry or an animation step shows only after both. The recorded GL calls tell
 * whether anything was drawn. The budget tests feed in a memory size through a replaceable source
 * and read the limits back after configureCaches().
 */
#include "WorldTestSupport.h"

#include "isoEngine/WorldBudgets.h"
#include "server/assets/callback_proxy.h"
#include "support/ConsoleCapture.h"

#include <functional>

namespace tessaly::worldtest {
namespace {

// An animation-queue entry that counts its calls.
struct Trigger {
    // The proxy is bound to this object's address, so the tests keep each Trigger in scope until
    // its entry has fired or been removed.
    Trigger() { proxy.bind(this, nullptr, nullptr, &Trigger::fire); }
    void fire() { ++calls; }
    int calls = 0;
    callback_proxy<Trigger> proxy;
};

class WorldFrame : public WorldTest { };

// One combination of what may cover the garden, and whether it still draws. The tutorial overrides
// the drawer and the social popup, but not a scene.
struct FrameCase {
    const char* what;
    int viewMode;
    bool drawer;
    bool socialPopup;
    bool tutorial;
    bool draws;
};

TEST_F(WorldFrame, AFrameAlwaysPumpsButDrawsOnlyAnUncoveredGarden)
{
    const FrameCase cases[] = {
        { "the garden", IViewManager::kModeGarden, false, false, false, true },
        { "a hidden-object scene", IViewManager::kModeScene, false, false, false, false },
        { "the building drawer", IViewManager::kModeGarden, true, false, false, false },
        { "the social popup", IViewManager::kModeGarden, false, true, false, false },
        { "the drawer in the tutorial", IViewManager::kModeGarden, true, false, true, true },
        { "the social popup in the tutorial", IViewManager::kModeGarden, false, true, true, true },
        { "a scene in the tutorial", IViewManager::kModeScene, false, false, true, false },
    };
    world->updateGrid(4, 4);
    shelveGround(64, 32);
    auto def = definition("mill", 1, 1, "7", "2");
    BuildingController* mill = place(def, 1, 1, 0, 1, 2);
    giveArt(mill, { .frames = { kBlue, kYellow } });
    // Brings the mill's art in before the cases, so that each one starts with a building already
    // animating.
    frame();
    ASSERT_TRUE(mill->getView()->isAnimated());

    // A skipped step does not move the view's step time: the next step covers the whole pause.
    std::int64_t unstepped = 0;
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        viewManager.mode = c.viewMode;
        hog.drawer = c.drawer;
        viewManager.popups.clear();
        if (c.socialPopup)
            viewManager.popups.insert(IViewManager::kSocialPopUp);
        gameView.tutorial = c.tutorial;

        Trigger trigger;
        world->addToAnimationQueue(&trigger.proxy, 0);
        const int updates = resources.updates;
        // Read again in each case; a skipped frame leaves it as it was, so it still holds the time
        // of the last drawn step.
        const std::int64_t elapsed = mill->getView()->elapsedMs();
        gl.clearRecord();
        advance(0.05);
        frame();

        EXPECT_EQ(resources.updates, updates + 1);
        EXPECT_EQ(trigger.calls, 1);
        EXPECT_EQ(gl.count("clear"), c.draws ? 1u : 0u);
        EXPECT_EQ(gl.draws().empty(), !c.draws);
        // Three covered cases follow the first, so the drawer in the tutorial steps 4 x 50 = 200
        // ms at once, and the case after it only 50.
        unstepped += 50;
        EXPECT_EQ(mill->getView()->elapsedMs(), c.draws ? elapsed + unstepped : elapsed);
        if (c.draws)
            unstepped = 0;
    }
}

// An animating building draws the garden in the ticks it turns to another frame, not in the ticks
// between its turns: those would draw the same picture again.
TEST_F(WorldFrame, AnAnimatingBuildingDrawsOnlyWhenItTurnsToAnotherFrame)
{
    world->updateGrid(4, 4);
    shelveGround(64, 32);
    BuildingController* mill = place(definition("mill", 1, 1, "7", "2"), 1, 1, 0, 1, 2);
    giveArt(mill, { .frames = { kBlue, kYellow } });
    // A still building beside the mill: it must neither cause a draw nor count as animating, which
    // keeps the count below at 1.
    giveArt(place(definition("lantern", 1, 1), 3, 3), sized(30, 60, kYellow));
    frame();
    ASSERT_TRUE(mill->getView()->isAnimated());

    int drawn = 0;
    for (int tick = 0; tick < 20; ++tick) {
        SCOPED_TRACE(tick);
        // The hash changes with the frame shown, so comparing it across the tick tells whether the
        // mill turned.
        const std::int32_t before = mill->getView()->renderInfo().hashCode;
        gl.clearRecord();
        advance(0.05);
        const bool drew = world->renderIfChanged();
        const bool turned = mill->getView()->renderInfo().hashCode != before;
        EXPECT_EQ(drew, turned);
        EXPECT_EQ(gl.draws().empty(), !turned);
        drawn += drew;
    }
    // Without these two bounds the loop would also pass if the mill never turned, or turned in all
    // 20 ticks.
    EXPECT_GT(drawn, 0) << "the animation turned";
    EXPECT_LT(drawn, 20) << "the ticks between its turns drew nothing";
    EXPECT_EQ(world->animatingCount(), 1u);
}

struct BudgetCase {
    std::uint64_t memory;
    WorldBudgets budgets;
};

TEST_F(WorldFrame, BudgetsFollowThePhysicalMemory)
{
    constexpr std::size_t MB = WorldBudgets::kMB;
    const WorldBudgets small { 2, 10, 4 * MB, 7 * MB, 2 * MB };
    const WorldBudgets middle { 1, 7, 8 * MB, 8 * MB, 4 * MB };
    const WorldBudgets large { 1, 10, 24 * MB, 24 * MB, 10 * MB };
    // The values step over both limits by one byte: 134217727 is still small and 134217728 is
    // middle, 268435455 is middle and 268435456 is large.
    const BudgetCase cases[] = {
        { 0, small },
        { 64 * MB, small },
        { 134217727, small },
        { 134217728, middle },
        { 200 * MB, middle },
        { 268435455, middle },
        { 268435456, large },
        { 16384 * MB, large },
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.memory << " bytes");
        EXPECT_EQ(WorldBudgets::forPhysicalMemory(c.memory), c.budgets);

        // The scale is shared by all building files and outlasts a case, so it is set back to 1
        // first; a 2 read below must then come from configureCaches().
        ASSERT_TRUE(BuildingFile::setScale(1));
        world->setPhysicalMemorySource([&] { return c.memory; });
        world->configureCaches();
        EXPECT_EQ(BuildingFile::scale(), c.budgets.artScale);
        EXPECT_EQ(BuildingFile::maxFramesPerAnimations(), c.budgets.maxFramesPerAnimation);
        EXPECT_EQ(resources.bld().bldCacheSizeThreshold(), c.budgets.bldCacheSizeThreshold);
        EXPECT_EQ(resources.bld().textureCacheSizeThreshold(), c.budgets.textureCacheSizeThreshold);
        // The still-picture cache keeps its own budget.
        EXPECT_EQ(resources.bld().heroCacheSizeThreshold(), BldManager::kDefaultHeroCacheSizeThreshold);
        EXPECT_EQ(resources.resourceCacheSize, c.budgets.resourceCacheSize);
    }
}

TEST_F(WorldFrame, AnUnknownMemorySizeIsReportedAndTakenAsSmall)
{
    test::ConsoleCapture console;
    world->setPhysicalMemorySource([] { return std::uint64_t(0); });
    world->configureCaches();
    EXPECT_TRUE(console.contains(LogLevel::Error, "sysctl() failed"));
    EXPECT_TRUE(console.contains("memory=0 bytes"));
    // Zero bytes falls in the small class, whose resource cache is 2 MB, so start-up carries on
    // after the error.
    EXPECT_EQ(resources.resourceCacheSize, 2 * WorldBudgets::kMB);
}

TEST_F(WorldFrame, TheQueueFiresEachEntryOnceWhenItFallsDue)
{
    Trigger late, soon, now;
    world->addToAnimationQueue(&late.proxy, 300);
    world->addToAnimationQueue(&soon.proxy, 100);
    // A negative delay counts as already due, so this entry fires in the very next frame.
    world->addToAnimationQueue(&now.proxy, -5);
    frame();
    EXPECT_EQ(now.calls, 1);
    EXPECT_EQ(soon.calls, 0);
    advance(0.099);
    frame();
    EXPECT_EQ(soon.calls, 0);
    // 99 ms was too early for the 100 ms entry; this last millisecond makes it due exactly on
    // time, not one tick later.
    advance(0.001);
    frame();
    EXPECT_EQ(soon.calls, 1);
    advance(1);
    frame();
    // A second frame at the same time shows that a fired entry has left the queue and is not
    // called again.
    frame();
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(soon.calls, 1);
    EXPECT_EQ(now.calls, 1);
    EXPECT_EQ(world->animationQueue().size(), 0u);

    // Removal takes every entry of the callback.
    world->addToAnimationQueue(&late.proxy, 10);
    world->addToAnimationQueue(&late.proxy, 20);
    world->removeFromAnimationQueue(&late.proxy);
    advance(1);
    frame();
    // Still the one call from before: both new entries were due within the second, so either one
    // left behind would have raised the count.
    EXPECT_EQ(late.calls, 1);
}

} // namespace
} // namespace tessaly::worldtest
