/*
 * Sends synthetic fingers through a window and checks what gesture recognisers, buttons and scroll
 * views make of them. The fixture puts a pad in the window, and recognisers attached to it append
 * their states to one shared list while the pad logs the touches it is given, so a test can see
 * both sides of the same gesture. Both lists only grow, which is why tests clear the states
 * between gestures. Time passes only in the steps a test asks for, so durations and velocities can
 * be checked as exact numbers.
 */
#include "UiFixture.h"

#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using State = GestureRecognizer::State;
using test::UiFixture;

// The switch has no default, so a state it doesn't list falls through to the question mark after
// it.
const char* name(State s)
{
    switch (s) {
    case State::Possible: return "possible";
    case State::Began: return "began";
    case State::Changed: return "changed";
    case State::Ended: return "ended";
    case State::Cancelled: return "cancelled";
    case State::Failed: return "failed";
    }
    return "?";
}

// A view that writes down the touches it gets.
struct TouchLog : View {
    using View::View;
    std::vector<std::string> events;
    // One entry is written per call, not per finger, so two fingers landing together can show up
    // as a single "began".
    void touchesBegan(const TouchList&) override { events.push_back("began"); }
    void touchesMoved(const TouchList&) override { events.push_back("moved"); }
    void touchesEnded(const TouchList&) override { events.push_back("ended"); }
    void touchesCancelled(const TouchList&) override { events.push_back("cancelled"); }
};

class GestureTests : public UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    std::shared_ptr<TouchLog> pad = std::make_shared<TouchLog>(Rect { 100, 100, 400, 400 });
    // Built from the window, so the window must stay declared above it: members are initialised in
    // the order of their declaration.
    SyntheticTouches touch { *window };
    std::vector<std::string> states;

    void SetUp() override { window->addSubview(pad); }

    // The target given here writes down every state the recogniser reports. Entries carry no
    // sender, so with two recognisers attached only the number and order of entries tell them
    // apart. A test that needs more than the state adds a target of its own to the returned
    // recogniser.
    template <class R> std::shared_ptr<R> attach()
    {
        auto r = std::make_shared<R>([this](GestureRecognizer& g) { states.push_back(name(g.state())); });
        pad->addGestureRecognizer(r);
        return r;
    }
};

TEST_F(GestureTests, TapsAreCountedAndFailWhenTheFingerWanders)
{
    auto single = attach<TapGestureRecognizer>();
    touch.tap({ 200, 200 });
    EXPECT_EQ(states, (std::vector<std::string> { "ended" }));
    // The pad's origin is at (100, 100) in the window, so the tap at (200, 200) lies at (100, 100)
    // within it.
    EXPECT_EQ(single->locationInView(pad.get()), (Point { 100, 100 }));
    EXPECT_EQ(pad->events, (std::vector<std::string> { "began", "cancelled" })) << "a recognised tap takes the touch";

    states.clear();
    // The finger travels 60 points, too far for a tap. The failure is not reported to the target,
    // hence the empty list.
    touch.drag({ 200, 200 }, { 260, 200 });
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(single->state(), State::Possible) << "reset for the next gesture";
}

TEST_F(GestureTests, ADoubleTapNeedsTheSecondTapSoonAndNearby)
{
    auto twice = attach<TapGestureRecognizer>();
    twice->numberOfTapsRequired = 2;
    touch.tap({ 200, 200 }, 2);
    // Two taps make one report: the first tap alone adds nothing to the list.
    EXPECT_EQ(states, (std::vector<std::string> { "ended" }));

    states.clear();
    touch.tap({ 200, 200 });
    advance(0.5);
    touch.tap({ 200, 200 });
    EXPECT_TRUE(states.empty()) << "too slow";
    // The slow second tap could itself be the first of a new pair, so a full second separates it
    // from the next case.
    advance(1);
    touch.tap({ 200, 200 });
    touch.tap({ 300, 300 });
    EXPECT_TRUE(states.empty()) << "too far apart";
}

TEST_F(GestureTests, APanReportsItsStatesTranslationAndVelocity)
{
    auto pan = attach<PanGestureRecognizer>();
    Point translation, v;
    // Runs on every report, so both variables end up holding what the last one, "ended", saw.
    pan->addTarget([&](GestureRecognizer&) {
        translation = pan->translationInView(pad.get());
        v = pan->velocityInView(pad.get());
    });
    touch.drag({ 200, 200 }, { 260, 230 }, 6, 0.3);
    // Asserted rather than expected, because the lines below read the list's first, second and
    // last entries.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), "began");
    EXPECT_EQ(states[1], "changed");
    EXPECT_EQ(states.back(), "ended");
    EXPECT_EQ(translation, (Point { 60, 30 }));
    EXPECT_NEAR(v.x, 200, 1e-6); // 10 points per 0.05 s
    // The 30 points down are split over 6 moves of 0.05 s each: 5 points per 0.05 s is 100 per
    // second.
    EXPECT_NEAR(v.y, 100, 1e-6);
    EXPECT_EQ(pad->events.back(), "cancelled");
}

TEST_F(GestureTests, ATranslationIsMeasuredInTheViewsOwnTurnedCoordinates)
{
    pad->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    auto pan = attach<PanGestureRecognizer>();
    std::vector<Point> steps;
    pan->addTarget([&](GestureRecognizer& g) {
        // The closing "ended" report is left out; it would add an entry beyond the three moves.
        if (g.state() != State::Began && g.state() != State::Changed)
            return;
        steps.push_back(pan->translationInView(pad.get()));
        // Setting the translation back to zero turns the next report into a distance from here.
        // The 60 points in 3 moves then read 20, 20, 20 instead of 20, 40, 60.
        pan->setTranslation({ 0, 0 }, pad.get());
    });
    touch.drag({ 300, 300 }, { 300, 360 }, 3);
    // Down the screen is +x for a view turned clockwise; each report is relative to the last.
    ASSERT_EQ(steps.size(), 3u);
    for (Point p : steps) {
        EXPECT_NEAR(p.x, 20, 1e-9);
        EXPECT_NEAR(p.y, 0, 1e-9);
    }
}

TEST_F(GestureTests, APinchReportsScaleAndVelocity)
{
    auto pinch = attach<PinchGestureRecognizer>();
    std::vector<double> scales;
    double velocity = 0;
    // The values are copied while the gesture runs, because the recogniser goes back to a scale of
    // 1 once it is over.
    pinch->addTarget([&](GestureRecognizer&) {
        scales.push_back(pinch->scale());
        velocity = pinch->velocity();
    });
    touch.pinch({ 300, 300 }, 100, 200, 5, 0.25);
    EXPECT_EQ(states.front(), "began");
    EXPECT_EQ(states.back(), "ended");
    EXPECT_NEAR(scales.back(), 2.0, 1e-9);
    // The spread grows from 100 to 200 in 5 steps, so each adds 20 / 100 = 0.2 to the scale in
    // 0.25 / 5 = 0.05 s, which makes 4 per second.
    EXPECT_NEAR(velocity, 0.2 / 0.05, 1e-9);
    states.clear();
    touch.pinch({ 300, 300 }, 200, 50, 3, 0.3);
    EXPECT_NEAR(pinch->scale(), 1, 1e-9) << "reset after the gesture";
    // Scale is relative to the spread the fingers started with: 50 / 200, not 50 / 100 from the
    // gesture before.
    EXPECT_NEAR(scales.back(), 0.25, 1e-9);
}

TEST_F(GestureTests, ALongPressBeginsAfterItsDurationOnTheClock)
{
    auto press = attach<LongPressGestureRecognizer>();
    // The finger is moved by hand here, since it has to stay down while the clock is advanced.
    window->touchDown(1, { 200, 200 });
    advance(0.49);
    EXPECT_TRUE(states.empty());
    // Completes the 0.5 s the press needs; no touch event arrives, so the clock alone makes it
    // begin.
    advance(0.01);
    EXPECT_EQ(states, (std::vector<std::string> { "began" }));
    // Once the press has begun, moving 30 points is a change. The 20 points moved before the time
    // was up, below, end the attempt instead.
    window->touchMove(1, { 230, 200 });
    window->touchUp(1, { 230, 200 });
    EXPECT_EQ(states, (std::vector<std::string> { "began", "changed", "ended" }));

    states.clear();
    window->touchDown(2, { 200, 200 });
    advance(0.2);
    window->touchMove(2, { 200, 220 }); // moved too far before the time was up
    // The finger stays down well past the duration, which shows that the failed press does not
    // begin late.
    advance(1);
    window->touchUp(2, { 200, 220 });
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTests, OneRecognisedGestureFailsTheOthersUnlessTheyMayRunTogether)
{
    auto pan = attach<PanGestureRecognizer>();
    auto pinch = attach<PinchGestureRecognizer>();
    touch.pinch({ 300, 300 }, 100, 50, 4);
    // The pinch's centroid stays put, so only the pinch recognises.
    EXPECT_EQ(pan->state(), State::Possible);

    struct Together : GestureRecognizerDelegate {
        bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override
        {
            return true;
        }
    };
    struct Refuse : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
    };
    auto together = std::make_shared<Together>();
    auto refuse = std::make_shared<Refuse>();
    auto tap1 = attach<TapGestureRecognizer>();
    auto tap2 = attach<TapGestureRecognizer>();
    states.clear();
    touch.tap({ 200, 200 });
    EXPECT_EQ(states.size(), 1u) << "the first tap recogniser wins";
    // Only the second recogniser has a delegate that agrees, and that is enough for both to report
    // the same tap.
    tap2->setDelegate(together);
    states.clear();
    touch.tap({ 200, 200 });
    EXPECT_EQ(states.size(), 2u);
    // The first recogniser may no longer begin, so the single entry now comes from the second.
    tap1->setDelegate(refuse);
    states.clear();
    touch.tap({ 200, 200 });
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(GestureTests, ButtonsActOnTouchUpInsideOnly)
{
    auto button = std::make_shared<Button>(Rect { 600, 100, 100, 40 });
    window->addSubview(button);
    int pressed = 0;
    button->addTarget([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    touch.tap({ 650, 120 });
    EXPECT_EQ(pressed, 1);
    // Released far outside (beyond the 70-point allowance).
    window->touchDown(1, { 650, 120 });
    EXPECT_TRUE(button->isHighlighted());
    // The button ends at y = 140, so y = 300 is 160 points below it. The highlight goes as soon as
    // the finger is out there, before it lifts.
    window->touchMove(1, { 650, 300 });
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp(1, { 650, 300 });
    EXPECT_EQ(pressed, 1);
    button->setEnabled(false);
    touch.tap({ 650, 120 });
    EXPECT_EQ(pressed, 1);
    // Sending the event directly reaches the target even though the button is disabled; being
    // disabled only stops touches.
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(pressed, 2);
}

TEST_F(GestureTests, ExclusiveTouchKeepsOtherFingersOut)
{
    auto other = std::make_shared<TouchLog>(Rect { 600, 100, 100, 100 });
    window->addSubview(other);
    pad->setExclusiveTouch(true);
    window->touchDown(1, { 200, 200 });
    // This point is inside the other view, so nothing but the pad's exclusive touch keeps the
    // finger from it.
    window->touchDown(2, { 650, 150 });
    window->touchUp(2, { 650, 150 });
    window->touchUp(1, { 200, 200 });
    EXPECT_TRUE(other->events.empty());
    EXPECT_EQ(pad->events, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureTests, APagingScrollViewSettlesOnAPage)
{
    struct Pages : ScrollViewDelegate {
        std::vector<std::string> calls;
        void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("drag"); }
        void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
        {
            calls.push_back(decelerate ? "end drag, settling" : "end drag");
        }
        void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("settle"); }
        void scrollViewDidEndDecelerating(ScrollView& s) override
        {
            // The cast drops the decimals std::to_string would write for a double, giving "settled
            // at 400" and not "settled at 400.000000".
            calls.push_back("settled at " + std::to_string(static_cast<int>(s.contentOffset().x)));
        }
    };
    auto pages = std::make_shared<Pages>();
    auto scroll = std::make_shared<ScrollView>(Rect { 0, 0, 400, 300 });
    // Four pages of 400 points, the width of the scroll view.
    scroll->setContentSize({ 1600, 300 });
    scroll->setPagingEnabled(true);
    scroll->setDelegate(pages);
    window->addSubview(scroll);
    // A slow drag past half a page turns one page.
    touch.drag({ 350, 150 }, { 120, 150 }, 10, 2.0);
    advance(1);
    // The finger moved 230 points, more than the 200 that are half a page, so the view goes on to
    // the next page at 400.
    EXPECT_EQ(scroll->contentOffset(), (Point { 400, 0 }));
    EXPECT_EQ(pages->calls, (std::vector<std::string> { "drag", "end drag, settling", "settle", "settled at 400" }));
    // A quick short flick turns one page too; a slow short drag springs back.
    touch.drag({ 300, 150 }, { 250, 150 }, 2, 0.05);
    advance(1);
    // The flick covers only 50 points but at 1000 points per second, so speed turns the page. The
    // same 50 points spread over 2 s, below, do not.
    EXPECT_EQ(scroll->contentOffset().x, 800);
    touch.drag({ 300, 150 }, { 250, 150 }, 10, 2.0);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 800);
    scroll->setScrollEnabled(false);
    // These 250 points are more than half a page and would turn it if scrolling were still
    // enabled.
    touch.drag({ 300, 150 }, { 50, 150 });
    advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 800);
}

TEST_F(GestureTests, AScrollViewZoomsByPinchAndAnimatesItsOffset)
{
    struct Zoom : ScrollViewDelegate {
        View* view = nullptr;
        int ended = 0;
        View* viewForZoomingInScrollView(ScrollView&) override { return view; }
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { ++ended; }
    };
    auto zoom = std::make_shared<Zoom>();
    auto scroll = std::make_shared<ScrollView>(Rect { 0, 0, 400, 300 });
    auto content = std::make_shared<View>(Rect { 0, 0, 400, 300 });
    scroll->addSubview(content);
    // A plain pointer, valid because the local shared pointer keeps the content alive to the end
    // of the test.
    zoom->view = content.get();
    scroll->setDelegate(zoom);
    scroll->setMaximumZoomScale(3);
    window->addSubview(scroll);
    touch.pinch({ 200, 150 }, 100, 200, 4);
    EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
    // The content under the fingers stayed under them.
    EXPECT_NEAR(content->convertPointTo({ 200, 150 }, nullptr).x, 200, 1e-9);
    touch.pinch({ 200, 150 }, 100, 400, 4);
    // The fingers ask for four times the current scale of 2, and the maximum of 3 cuts that off.
    EXPECT_NEAR(scroll->zoomScale(), 3, 1e-9);

    double from = scroll->contentOffset().x;
    // The animation below runs down to 300, so it needs a start above that for the halfway checks
    // to mean anything.
    ASSERT_GT(from, 300);
    scroll->setContentOffset({ 300, 0 }, true);
    advance(ScrollView::animationDuration / 2);
    EXPECT_GT(scroll->contentOffset().x, 300);
    EXPECT_LT(scroll->contentOffset().x, from);
    // Half the duration has already passed, so this goes beyond the end; the delegate must still
    // hear of it just once.
    advance(ScrollView::animationDuration);
    EXPECT_EQ(scroll->contentOffset().x, 300);
    EXPECT_EQ(zoom->ended, 1);
}

} // namespace
} // namespace tessaly
