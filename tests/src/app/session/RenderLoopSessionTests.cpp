#include "app/GameDiagnostics.h"
#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "app/links/GardenWorld.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "isoEngine/World.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "quests/QuestUIManager.h"
#include "server/Backend/IPopupPresenter.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "support/GameSession.h"
#include "ui/Compositor.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "window/WindowHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

// The garden's frames drawn and the window's pictures composed so far.
struct Counts {
    std::uint64_t drawn = 0;
    std::uint64_t composed = 0;
};

class RenderLoopSession : public GameSessionFixture {
protected:
    // The ready garden, settled, with the window composing at the display link's rate as the
    // game's window does.
    void readyAndSettled()
    {
        ASSERT_TRUE(session().runToReady());
        // The quest icons' tap-me banners bounce for a while after every rebuild: a still garden
        // has them put away, and the run already started ends within 8 s (below).
        QuestUIManager::sharedInstance()->setTapMeBannerVisibility(false);
        m_composer = RunLoop::main().scheduleTimer(0.05, true, [this](Timer&) {
            const PixelFrame frame = GameViewController::sharedInstance()->gardenFrame();
            session().host().composeFrameIfChanged(frame.readBox ? &frame : nullptr);
        });
        ASSERT_TRUE(session().step("wait state gardenSettled true within 60"));
        ASSERT_TRUE(session().step("advance 9"));
        m_label = std::make_shared<Label>(Rect { 10, 10, 300, 30 });
        m_label->setText("a label");
        GameViewController::sharedInstance()->view()->addSubview(m_label);
        // Whatever the start left running (the garden's fade, a bar's slide) ends.
        ASSERT_TRUE(session().step("advance 3"));
        ASSERT_TRUE(session().step("wait state gardenSettled true within 60"));
    }
    void TearDown() override
    {
        if (m_composer)
            m_composer->invalidate();
        GameSessionFixture::TearDown();
    }
    Counts counts()
    {
        return { GameViewController::sharedInstance()->framesDrawn(), session().host().framesComposed() };
    }

    TimerRef m_composer;
    std::shared_ptr<Label> m_label;
};

// Standing still, nothing is drawn or composed; each change draws (or composes) in the next tick
// and the loop rests again after it.
TEST_F(RenderLoopSession, AFrameIsDrawnAndComposedOnlyAfterSomethingChanged)
{
    readyAndSettled();
    World* world = GardenWorld::shared();
    ASSERT_NE(world, nullptr);
    auto controller = GameViewController::sharedInstance();
    ASSERT_TRUE(controller->eaglView());

    struct Change {
        const char* label;
        std::function<void()> make;
        // The garden draws, the window composes.
        bool draws;
        bool composes;
    };
    const Change changes[] = {
        { "camera moved", [&] { GardenWorld::moveCamera(*world, world->world().x + 20, world->world().y); }, true,
            true },
        { "zoomed", [&] { GardenWorld::setZoom(*world, world->zoom() * 0.9f); }, true, true },
        { "label on screen changed", [&] { m_label->setText("a label, changed"); }, false, true },
        { "popup opened",
            [&] {
                session().root().popups()->showPopup(GenericPopUp::kClassName, PopupParent::PopupLayer,
                    Value::dictionary({ { "message", "still garden" } }));
            },
            false, true },
        { "popup closed", [&] { ASSERT_TRUE(session().step("popup-button main")); }, false, true },
    };

    // The debug overlay's memory line is set again every 5 s and follows the process's memory: at
    // most one picture a window of 5 s is composed for it.
    const Counts start = counts();
    ASSERT_TRUE(session().step("advance 5"));
    EXPECT_EQ(counts().drawn, start.drawn) << "100 idle ticks";
    EXPECT_LE(counts().composed, start.composed + 1) << "100 idle ticks";

    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        const Counts before = counts();
        change.make();
        ASSERT_TRUE(session().step("advance 0.05"));
        const Counts after = counts();
        EXPECT_EQ(after.drawn > before.drawn, change.draws);
        EXPECT_EQ(after.composed > before.composed, change.composes);
        // Whatever the change started (a popup's animation) ends; then the loop rests.
        ASSERT_TRUE(session().step("advance 2"));
        const Counts settled = counts();
        ASSERT_TRUE(session().step("advance 2"));
        EXPECT_EQ(counts().drawn, settled.drawn);
        EXPECT_LE(counts().composed, settled.composed + 1);
    }
}

// Art that arrives for a building is drawn in the tick it arrives in.
TEST_F(RenderLoopSession, ArtThatArrivesIsDrawnInTheSameTick)
{
    readyAndSettled();
    auto controller = GameViewController::sharedInstance();
    int arrivals = 0;
    int drawnWithArrival = 0;
    std::uint64_t drawnBefore = 0;
    // The notice of new art is posted in a frame's steps, before that frame's views are drawn.
    auto arrived
        = NotificationCenter::defaultCenter().observe(World::kNewAssetLoaded, nullptr, [&](const Notification&) {
              ++arrivals;
              drawnBefore = controller->framesDrawn();
              RunLoop::main().performOnMain([&, before = drawnBefore] {
                  if (controller->framesDrawn() > before)
                      ++drawnWithArrival;
              });
          });
    // The lotus pond is not in the demo garden: its preview streams its art.
    ASSERT_TRUE(session().step("force-garden-mode create 1004"));
    ASSERT_TRUE(session().step("wait state gardenSettled true within 60"));
    ASSERT_TRUE(session().step("advance 1"));
    EXPECT_GT(arrivals, 0);
    EXPECT_EQ(drawnWithArrival, arrivals);
    const Counts settled = counts();
    ASSERT_TRUE(session().step("advance 3"));
    EXPECT_EQ(counts().drawn, settled.drawn);
}

// A picture asked for shows the garden as it is this instant, drawn for it.
TEST_F(RenderLoopSession, APictureDrawsTheGardenFresh)
{
    readyAndSettled();
    const Counts before = counts();
    ASSERT_TRUE(session().step("screenshot " + (session().home() / "still.png").string()));
    EXPECT_EQ(counts().drawn, before.drawn + 1);
    EXPECT_GT(counts().composed, before.composed);
}

// The window reads the garden where it lies, a box at a time, and shows what a picture of the
// whole frame read back shows.
TEST_F(RenderLoopSession, TheGardenReadWhereItLiesShowsWhatTheWholeFrameShows)
{
    readyAndSettled();
    World* world = GardenWorld::shared();
    ASSERT_NE(world, nullptr);
    GardenWorld::moveCamera(*world, world->world().x + 20, world->world().y);
    ASSERT_TRUE(session().step("advance 0.05"));
    const Compositor& shown = session().host().compositor();
    const int width = shown.width();
    const int height = shown.height();
    ASSERT_GT(width, 0);
    std::vector<std::uint8_t> composed;
    for (int y = 0; y < height; ++y)
        composed.insert(composed.end(), shown.pixels() + std::size_t(y) * shown.stride(),
            shown.pixels() + std::size_t(y) * shown.stride() + std::size_t(width) * 4);
    ASSERT_TRUE(session().step("screenshot " + (session().home() / "whole.png").string()));
    int differ = 0;
    for (int y = 0; y < height; ++y)
        differ += std::memcmp(composed.data() + std::size_t(y) * width * 4,
                      shown.pixels() + std::size_t(y) * shown.stride(), std::size_t(width) * 4)
            != 0;
    EXPECT_EQ(differ, 0) << "rows that differ";
}

// Once the garden has settled, the pictures of the start-up (the loading screen's) are no longer
// cached: nothing shows them.
TEST_F(RenderLoopSession, TheStartUpsPicturesLeaveTheCacheWhenTheGardenSettles)
{
    ASSERT_TRUE(session().runToReady());
    ASSERT_TRUE(session().step("wait state gardenSettled true within 60"));
    EXPECT_LT(Image::purgeUnusedCached(), std::size_t(100'000)) << "bytes cached that nothing shows";
}

// A garden that stops moving hands the driver's memory for its last frame back once, a second
// after that frame, and the garden read from the driver afterwards is the garden as drawn.
TEST_F(RenderLoopSession, AStillGardenGivesItsLastFramesMemoryBackOnceAndStillShowsIt)
{
    readyAndSettled();
    World* world = GardenWorld::shared();
    ASSERT_NE(world, nullptr);
    auto controller = GameViewController::sharedInstance();
    const int returned = controller->stillFrameReturns();
    EXPECT_GE(returned, 1) << "the settled garden stood still for seconds";
    GardenWorld::moveCamera(*world, world->world().x + 20, world->world().y);
    ASSERT_TRUE(session().step("advance 0.05"));
    const std::uint64_t drawn = controller->framesDrawn();
    const auto gardenPixels = [&] {
        const PixelFrame frame = controller->gardenFrame();
        std::vector<std::uint8_t> pixels(std::size_t(frame.width) * frame.height * 4);
        EXPECT_TRUE(frame.readBox && frame.readBox(0, 0, frame.width, frame.height, pixels.data()));
        return pixels;
    };
    const std::vector<std::uint8_t> moved = gardenPixels();
    ASSERT_FALSE(moved.empty());

    const double still = GameViewController::kStillGardenSeconds;
    ASSERT_TRUE(session().step("advance " + std::to_string(still - 0.2)));
    EXPECT_EQ(controller->stillFrameReturns(), returned);
    EXPECT_TRUE(world->renderer().hasDepthBuffer()) << "a moving garden skips hidden pixels by their depth";
    ASSERT_TRUE(session().step("advance 0.4"));
    EXPECT_EQ(controller->stillFrameReturns(), returned + 1);
    EXPECT_FALSE(world->renderer().hasDepthBuffer()) << "a still garden keeps no depth";
    ASSERT_TRUE(session().step("advance 5"));
    EXPECT_EQ(controller->stillFrameReturns(), returned + 1);
    EXPECT_EQ(controller->framesDrawn(), drawn);
    EXPECT_TRUE(gardenPixels() == moved) << "the garden read after the return differs from the one drawn";

    // The next frame takes a depth buffer again and draws the same garden with it.
    GardenWorld::moveCamera(*world, world->world().x - 20, world->world().y);
    ASSERT_TRUE(session().step("advance 0.05"));
    GardenWorld::moveCamera(*world, world->world().x + 20, world->world().y);
    ASSERT_TRUE(session().step("advance 0.05"));
    EXPECT_GT(controller->framesDrawn(), drawn);
    EXPECT_TRUE(world->renderer().hasDepthBuffer());
    EXPECT_TRUE(gardenPixels() == moved) << "the garden drawn with a new depth buffer differs";
}

// The ready garden as the launch leaves it: the newspaper open over it, its featured tiles' stars
// turning.
class RenderLoopWithStartPopups : public RenderLoopSession {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.closeStartPopups = false;
        return options;
    }
    struct Composed {
        std::uint64_t pictures = 0;
        std::uint64_t pixels = 0;
    };
    Composed composedOver(double seconds)
    {
        const Composed before { session().host().framesComposed(), session().host().pixelsComposed() };
        EXPECT_TRUE(session().step("advance " + std::to_string(seconds)));
        return { session().host().framesComposed() - before.pictures,
            session().host().pixelsComposed() - before.pixels };
    }
};

// While the stars turn each picture redraws their boxes only, a small part of the screen; with the
// popups closed as their close buttons do, and the banners still, nothing animates and over 100
// ticks at most the debug overlay's memory line is composed.
TEST_F(RenderLoopWithStartPopups, OnlyWhatAnimatesIsComposedAndAGardenAtRestComposesNothing)
{
    readyAndSettled();
    auto views = ViewManager::sharedInstance();
    ASSERT_TRUE(views);
    ASSERT_TRUE(views->isAnyPopupShown()) << "the launch opens the newspaper over the garden";
    const std::uint64_t screen
        = std::uint64_t(session().host().compositor().width()) * std::uint64_t(session().host().compositor().height());
    ASSERT_GT(screen, 0u);

    const Composed turning = composedOver(2);
    EXPECT_GE(turning.pictures, 30u) << "the stars turn on every tick";
    EXPECT_GT(turning.pixels, 0u);
    EXPECT_LT(turning.pixels, turning.pictures * screen / 10) << "each picture redraws the stars' boxes only";

    views->closeShownPopups();
    QuestUIManager::sharedInstance()->setTapMeBannerVisibility(false);
    ASSERT_TRUE(session().step("advance 3"));
    EXPECT_FALSE(views->isAnyPopupShown());
    const Composed still = composedOver(5);
    EXPECT_LE(still.pictures, 1u);
    // A developer build's information label (its memory line) is the one thing that may change.
    std::uint64_t label = 0;
    if (View* info = GameViewController::sharedInstance()->view()->viewWithAccessibilityIdentifier(
            GameDiagnostics::kBuildInformationAccessibilityId)) {
        const Rect box = info->convertRectTo(info->bounds(), nullptr);
        const double scale = double(session().host().compositor().width())
            / GameViewController::sharedInstance()->view()->bounds().size.width;
        label = std::uint64_t((box.size.width * scale + 4) * (box.size.height * scale + 4));
    }
    EXPECT_LT(still.pixels, screen / 100 + label);
}

} // namespace
} // namespace tessaly::test
