/*
 * Checks view, layer and image animations by moving a manual clock to chosen moments and comparing
 * what is shown with hand-worked values. Two states matter throughout: the model, which a setter
 * changes at once, and the presentation state, which travels towards it while an animation runs.
 * Tests put the model in its starting state before an animation begins, since a change inside a
 * block is what gets animated. Callbacks write to a log, whose order and length show when an
 * animation ended and whether it finished or was cut short.
 */
#include "UiFixture.h"

#include "ui/Compositor.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using test::UiFixture;

class AnimationTests : public UiFixture {
protected:
    std::shared_ptr<View> view = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    std::vector<std::string> log;

    // Reads the opacity on screen at the present clock time; view->alpha() gives the model value
    // instead, and the two differ while an animation runs.
    double shownAlpha() { return view->layer().presentationState().opacity; }
    Point shownCenter() { return view->layer().presentationState().position; }
    static Point shownCenterOf(View& v) { return v.layer().presentationState().position; }
};

TEST_F(AnimationTests, BlockAnimationSetsTheModelAtOnceAndShowsTheWayThere)
{
    // Set outside a block, so it takes effect without animation and gives the fade its starting
    // value.
    view->setAlpha(0);
    View::animate(
        1.0, 0, AnimationOptionCurveLinear, [&] { view->setAlpha(1); },
        [&](bool finished) { log.push_back(finished ? "done" : "cut"); });
    // The model already holds the target before any time has passed.
    EXPECT_EQ(view->alpha(), 1);
    advance(0.25);
    EXPECT_NEAR(shownAlpha(), 0.25, 1e-9);
    advance(0.5);
    EXPECT_NEAR(shownAlpha(), 0.75, 1e-9);
    EXPECT_TRUE(log.empty());
    advance(0.25);
    EXPECT_EQ(log, (std::vector<std::string> { "done" }));
    EXPECT_EQ(shownAlpha(), 1);
    // Running well past the end shows that the completion is called once and the animation has
    // left the layer.
    advance(5);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(view->layer().hasAnimations());
}

TEST_F(AnimationTests, DelayShowsTheOldValueUntilTheStart)
{
    view->setCenter({ 0, 0 });
    View::animate(
        2.0, 1.0, AnimationOptionCurveLinear,
        [&] {
            view->setCenter({ 100, 0 });
        },
        [&](bool) { log.push_back("done"); });
    // Half a second is still inside the 1 s delay: the old centre shows, though the model is
    // already at 100.
    advance(0.5);
    EXPECT_EQ(shownCenter(), (Point { 0, 0 }));
    advance(1.5); // one second into the move
    EXPECT_NEAR(shownCenter().x, 50, 1e-9);
    // The clock stands at 2.999 s. The end is the 1 s delay plus the 2 s duration, so the
    // completion must wait for the last millisecond.
    advance(0.999);
    EXPECT_TRUE(log.empty());
    advance(0.001);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(AnimationTests, RepeatAndAutoreverseRunTheirCountThenLandOnTheModel)
{
    view->setAlpha(0);
    View::beginAnimations("pulse");
    View::setAnimationDuration(1);
    View::setAnimationCurve(AnimationCurve::Linear);
    // The count is of round trips when autoreverse is on: two repeats of 1 s out and 1 s back make
    // 4 s.
    View::setAnimationRepeatCount(2);
    View::setAnimationRepeatAutoreverses(true);
    // The stop handler is set before the alpha changes, while the block is open, so it belongs to
    // the animation that change creates.
    View::setAnimationDidStop([&](const std::string& name, bool finished, const Value&) {
        log.push_back(name + (finished ? " finished" : " cut"));
    });
    view->setAlpha(1);
    View::commitAnimations();

    struct Sample {
        double at;
        double alpha;
    };
    // Out in 1 s, back in 1 s, twice.
    const Sample samples[] = { { 0.5, 0.5 }, { 1.0, 1.0 }, { 1.5, 0.5 }, { 2.5, 0.5 }, { 3.75, 0.25 } };
    // Sample times are absolute and advance takes a step, so the loop moves by the difference. At
    // 3.75 s the fourth leg, running back from 1 to 0, is three quarters done: 0.25.
    double now = 0;
    for (const auto& s : samples) {
        advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(shownAlpha(), s.alpha, 1e-9) << "at " << s.at;
    }
    EXPECT_TRUE(log.empty());
    // Reaches 4.0 s, the end of the second round trip. The reversing run has just come back to 0,
    // yet the shown value is the model's 1.
    advance(0.25);
    EXPECT_EQ(log, (std::vector<std::string> { "pulse finished" }));
    EXPECT_EQ(shownAlpha(), 1); // the model, as the device jumps at the end of a reversing run
}

TEST_F(AnimationTests, CompletionsComeInTheOrderTheAnimationsEnd)
{
    // Three animations of different properties, two on one view and one on another, so none of
    // them cuts another short.
    auto other = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    View::animate(
        0.5, [&] { view->setAlpha(0.5); }, [&](bool) { log.push_back("short"); });
    View::animate(
        2.0,
        [&] {
            other->setFrame({ 0, 0, 50, 50 });
        },
        [&](bool) { log.push_back("long"); });
    // The context value is handed back to the handlers, which is how the stop handler can log it.
    View::beginAnimations("named", Value("context"));
    View::setAnimationDuration(1.0);
    View::setAnimationWillStart([&](const std::string& name, const Value&) { log.push_back(name + " starts"); });
    View::setAnimationDidStop([&](const std::string& name, bool, const Value& context) {
        log.push_back(name + " with " + context.asString());
    });
    view->setTransform(AffineTransform::rotation(1));
    View::commitAnimations();
    // One step passes the ends at 0.5, 1 and 2 s. The completions must still come in order of end
    // time, not in the order the animations were begun (short, long, named).
    advance(3);
    EXPECT_EQ(log, (std::vector<std::string> { "named starts", "short", "named with context", "long" }));
}

TEST_F(AnimationTests, ANewAnimationOfTheSamePropertyCutsTheOldOne)
{
    view->setCenter({ 0, 0 });
    View::animate(
        1.0, 0, AnimationOptionCurveLinear,
        [&] {
            view->setCenter({ 100, 0 });
        },
        [&](bool finished) { log.push_back(finished ? "first done" : "first cut"); });
    // Halfway through the first move the view shows x = 50 while its model is at 100.
    advance(0.5);
    // From where it shows now, not from the old target.
    View::animate(
        1.0, 0, AnimationOptionCurveLinear | AnimationOptionBeginFromCurrentState,
        [&] {
            view->setCenter({ 0, 0 });
        },
        [&](bool finished) { log.push_back(finished ? "second done" : "second cut"); });
    // The first completion hears false as soon as the second animation takes over, before the
    // clock moves again.
    EXPECT_EQ(log, (std::vector<std::string> { "first cut" }));
    EXPECT_NEAR(shownCenter().x, 50, 1e-9);
    // The second move runs from the shown 50 to 0 in 1 s, so half a second later it is at 25.
    advance(0.5);
    EXPECT_NEAR(shownCenter().x, 25, 1e-9);
    advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string> { "first cut", "second done" }));

    // Without begin-from-current-state the move starts from the model value.
    View::animate(1.0, 0, AnimationOptionCurveLinear, [&] { view->setCenter({ 100, 0 }); }, {});
    // The third move shows x = 50 here, with its model at 100.
    advance(0.5);
    View::animate(1.0, 0, AnimationOptionCurveLinear, [&] { view->setCenter({ 200, 0 }); }, {});
    // Starting from the model makes the view jump from 50 to 100 at once, which is the difference
    // the begin-from-current-state option removes.
    EXPECT_NEAR(shownCenter().x, 100, 1e-9);
}

TEST_F(AnimationTests, NothingToAnimateStillCompletesWhenTheBlockWouldEnd)
{
    View::animate(
        0.3, [] {}, [&](bool finished) { log.push_back(finished ? "done" : "cut"); });
    // With no property changed there is no layer animation to wait for, yet the completion still
    // keeps the block's 0.3 s.
    advance(0.29);
    EXPECT_TRUE(log.empty());
    advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string> { "done" }));
    // With animations off, the block's change shows at once whatever the duration. The completion
    // is still called, but on the loop's next turn rather than inside animate.
    View::setAnimationsEnabled(false);
    View::animate(
        1.0, [&] { view->setAlpha(0.2); }, [&](bool) { log.push_back("off"); });
    EXPECT_EQ(shownAlpha(), 0.2);
    advance(0);
    EXPECT_EQ(log.back(), "off");
}

// Writes layer animation events to a log owned by the test. The pointer is not owned, so the log
// must outlive the recorder. An end that was reached is logged as "stop", a removal before the end
// as "removed".
struct Recorder : LayerAnimationDelegate {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l)
        : log(l)
    {
    }
    void animationDidStart(LayerAnimation& a) override { log->push_back(a.name + " start"); }
    void animationDidStop(LayerAnimation& a, bool finished) override
    {
        log->push_back(a.name + (finished ? " stop" : " removed"));
    }
};

TEST_F(AnimationTests, LayerAnimationsHoldTheirEndWhenAskedAndTellTheirDelegate)
{
    auto recorder = std::make_shared<Recorder>(&log);
    view->setCenter({ 50, 200 });
    auto fadeIn = BasicAnimation::withKeyPath("opacity");
    fadeIn->name = "fadeIn";
    fadeIn->fromValue = 0.0;
    fadeIn->toValue = 1.0;
    // Begin time is absolute on the layer clock, so a start 0.7 s from now has to add the current
    // time.
    fadeIn->beginTime = Layer::currentTime() + 0.7;
    fadeIn->fillMode = FillMode::Forwards;
    // Keeping the animation after its end, together with the forwards fill, is what lets the final
    // 1 stay on screen over a model value of 0.
    fadeIn->removedOnCompletion = false;
    fadeIn->delegate = recorder;
    view->setAlpha(0);
    view->layer().addAnimation(*fadeIn, "fadeInAnimation");

    auto slide = BasicAnimation::withKeyPath("position.y");
    slide->name = "slide";
    // From 300 by -100 ends at 200, the model's own y, so removing the finished slide causes no
    // jump.
    slide->byValue = -100.0;
    slide->fromValue = 300.0;
    slide->duration = 1;
    slide->delegate = recorder;
    view->layer().addAnimation(*slide, "slideUp");

    advance(0.5);
    EXPECT_EQ(shownAlpha(), 0); // not started yet and no backwards fill
    EXPECT_NEAR(shownCenter().y, 250, 1e-9);
    // The clock is now at 0.825 s, 0.125 s into the fade. No duration was set, and half the way
    // shown here means the default is 0.25 s.
    advance(0.2 + 0.125);
    EXPECT_NEAR(shownAlpha(), 0.5, 1e-9);
    // The fade ended at 0.95 s and the slide at 1.0 s, so the fade's stop is logged first although
    // it started later.
    advance(1);
    EXPECT_EQ(shownAlpha(), 1); // held though the model says 0
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(shownCenter().y, 200); // removed: back to the model
    EXPECT_EQ(log, (std::vector<std::string> { "slide start", "fadeIn start", "fadeIn stop", "slide stop" }));
    // The held animation can still be found by its key after it has stopped; the slide left the
    // layer at its end.
    EXPECT_NE(view->layer().animationForKey("fadeInAnimation"), nullptr);
    EXPECT_EQ(view->layer().animationForKey("slideUp"), nullptr);
}

TEST_F(AnimationTests, RemovalByKeyStopsUnfinishedAndInfiniteRepeatNeverEnds)
{
    auto recorder = std::make_shared<Recorder>(&log);
    auto spin = BasicAnimation::withKeyPath("transform.rotation");
    spin->name = "spin";
    spin->fromValue = 0.0;
    spin->toValue = 2 * std::numbers::pi;
    spin->duration = 1;
    spin->repeatCount = LayerAnimation::infinity;
    spin->delegate = recorder;
    // A scale in the model shows whether animating the rotation alone leaves the rest of the
    // transform in place.
    view->setTransform(AffineTransform::scale(2, 2));
    view->layer().addAnimation(*spin, "spin");
    auto fade = BasicAnimation::withKeyPath("opacity");
    fade->name = "fade";
    // Without a from value the fade starts from the layer's present opacity.
    fade->toValue = 0.0;
    fade->duration = 10;
    fade->delegate = recorder;
    view->layer().addAnimation(*fade, "fade");

    // After 100 full turns of 1 s the spin is a quarter into the next, so the angle is π/2. The 10
    // s fade ended long ago, but the spin has logged no stop.
    advance(100.25);
    auto shown = view->layer().presentationState().transform;
    EXPECT_NEAR(shown.rotationAngle(), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(shown.scaleX(), 2, 1e-9); // the model's scale stays
    EXPECT_EQ(log, (std::vector<std::string> { "spin start", "fade start", "fade stop" }));
    view->layer().removeAnimation("spin");
    EXPECT_EQ(log.back(), "spin removed");
    // With the spin gone the shown transform equals the model again, with no rotation left over.
    EXPECT_EQ(view->layer().presentationState().transform, view->transform());
    // Different keys let the same fade stand twice on the layer. Four entries were logged so far,
    // and adding and removing these two brings the log to six.
    view->layer().addAnimation(*fade, "a");
    view->layer().addAnimation(*fade, "b");
    view->layer().removeAllAnimations();
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(log.back(), "fade removed");
    EXPECT_FALSE(view->layer().hasAnimations());
    // Twice the fade's 10 s duration passes, so a removed animation that still ran would have
    // reported its end by now.
    advance(20);
    EXPECT_EQ(log.size(), 6u) << "removed animations never report again";
}

TEST_F(AnimationTests, ADelegateMayRemoveTheViewWhenItsAnimationStops)
{
    // The view is its own animation's delegate and takes itself out of the tree inside the stop
    // callback. Whoever makes that call must cope with the view losing its parent's reference on
    // the way.
    struct SelfRemoving : View, LayerAnimationDelegate {
        using View::View;
        void animationDidStop(LayerAnimation&, bool) override { removeFromSuperview(); }
    };
    auto parent = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    std::weak_ptr<View> weak;
    {
        auto effect = std::make_shared<SelfRemoving>(Rect { 0, 0, 10, 10 });
        parent->addSubview(effect);
        auto fadeOut = BasicAnimation::withKeyPath("opacity");
        fadeOut->toValue = 0.0;
        fadeOut->duration = 1;
        fadeOut->fillMode = FillMode::Forwards;
        fadeOut->removedOnCompletion = false;
        // The cast shares ownership with the view's own pointer, so it adds no second owner that
        // could free the view separately.
        fadeOut->delegate = std::static_pointer_cast<LayerAnimationDelegate>(effect);
        effect->layer().addAnimation(*fadeOut, "fadeOutAnimation");
        // After this block the test itself keeps just a weak pointer, so the expiry check below
        // shows whether anything else still holds the view.
        weak = effect;
    }
    advance(1);
    EXPECT_TRUE(parent->subviews().empty());
    // The animation was told to stay after completion, yet it does not keep the view alive once
    // the view has left its parent.
    EXPECT_TRUE(weak.expired());
}

// Views whose animations still run when the loop that drives them goes (a block's completion
// holding its own view, a repeat that never ends) are freed once their animations are abandoned,
// and no completion runs for them.
TEST_F(AnimationTests, AbandonedAnimationsLetTheirViewsGoWithoutCompleting)
{
    std::weak_ptr<View> bouncing;
    std::weak_ptr<View> spinning;
    int completions = 0;
    {
        auto banner = std::make_shared<View>(Rect { 0, 0, 10, 10 });
        // The completion captures the banner, so the view stays alive as long as the animation
        // keeps that completion. Abandoning has to release the closure, not merely stop the clock.
        View::animate(
            1.0, 0, AnimationOptionNone,
            [banner] {
                banner->setCenter({ 50, 5 });
            },
            [banner, &completions](bool) {
                ++completions;
                banner->setAlpha(0);
            });
        bouncing = banner;
        auto arrow = std::make_shared<View>(Rect { 0, 0, 10, 10 });
        auto spin = BasicAnimation::withKeyPath("transform.rotation");
        spin->toValue = 2 * std::numbers::pi;
        spin->duration = 1;
        spin->repeatCount = LayerAnimation::infinity;
        // The same hold through onStop, with an endless repeat: no natural end would ever release
        // the arrow.
        spin->onStop = [arrow, &completions](LayerAnimation&, bool) { ++completions; };
        arrow->layer().addAnimation(*spin, "spin");
        spinning = arrow;
    }
    advance(0.5);
    EXPECT_FALSE(bouncing.expired()) << "a running animation holds its view";
    EXPECT_FALSE(spinning.expired());
    view->setAlpha(0);
    // A third animation, on a view the fixture owns, shows what abandoning does to a view that
    // lives on.
    View::animate(1.0, [&] { view->setAlpha(1); });

    Layer::abandonAllAnimations();
    EXPECT_TRUE(bouncing.expired());
    EXPECT_TRUE(spinning.expired());
    EXPECT_FALSE(view->layer().hasAnimations());
    // The fade had just been started from 0, so showing 1 means the animation's influence ended
    // together with it.
    EXPECT_EQ(shownAlpha(), 1) << "the model value shows at once";
    // Goes past the banner's 1 s duration, when its completion would have run.
    advance(5);
    EXPECT_EQ(completions, 0);
    // Layers animate as before afterwards.
    view->setAlpha(0);
    View::animate(
        1.0, 0, AnimationOptionCurveLinear, [&] { view->setAlpha(1); }, [&](bool) { ++completions; });
    advance(0.5);
    EXPECT_NEAR(shownAlpha(), 0.5, 1e-9);
    advance(1);
    // Just the new animation's completion is counted; those abandoned earlier stay silent.
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTests, KeyframesMoveAlongAPathAtEvenSpeed)
{
    // The legs measure 300 and 100, so 400 units in 4 s is 100 units per second. Splitting the
    // time evenly between the two legs instead would put the corner at 2 s, where this test
    // expects x = 200.
    Path path;
    path.moveTo({ 0, 0 });
    path.lineTo({ 300, 0 });
    path.lineTo({ 300, 100 });
    auto move = KeyframeAnimation::withKeyPath("position");
    move->path = path;
    move->duration = 4;
    view->layer().addAnimation(*move, "move");
    struct Sample {
        double at;
        Point p;
    };
    // At 3.5 s the layer has covered 350 units: the whole first leg and 50 of the second.
    const Sample samples[] = { { 1, { 100, 0 } }, { 2, { 200, 0 } }, { 3.5, { 300, 50 } } };
    double now = 0;
    for (const auto& s : samples) {
        advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(shownCenter().x, s.p.x, 1e-6);
        EXPECT_NEAR(shownCenter().y, s.p.y, 1e-6);
    }

    auto pop = KeyframeAnimation::withKeyPath("transform.scale");
    pop->values = { 1.0, 3.0, 2.0 };
    // Key times are fractions of the duration and pair up with the values: 1 to 3 in the first
    // quarter, then 3 to 2 over the rest.
    pop->keyTimes = { 0, 0.25, 1 };
    pop->duration = 1;
    view->layer().addAnimation(*pop, "pop");
    advance(0.25);
    EXPECT_NEAR(view->layer().presentationState().transform.scaleX(), 3, 1e-9);
    // At 0.625 s the scale is halfway between the keys at 0.25 and 1, so it is halfway from 3 to
    // 2.
    advance(0.375);
    EXPECT_NEAR(view->layer().presentationState().transform.scaleX(), 2.5, 1e-9);
}

TEST_F(AnimationTests, APageCurlShowsTheOldContentAndSwapsAtItsEnd)
{
    auto window = std::make_shared<Window>(Rect { 0, 0, 100, 100 });
    auto container = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    auto red = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    red->setBackgroundColor(Color::rgba(1, 0, 0));
    auto blue = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    blue->setBackgroundColor(Color::rgba(0, 0, 1));
    window->addSubview(container);
    container->addSubview(red);

    View::beginAnimations("curl");
    View::setAnimationDuration(1.0);
    View::setAnimationCurve(AnimationCurve::Linear);
    View::setAnimationTransition(ViewAnimationTransition::CurlDown, container.get(), false);
    View::setAnimationDidStop(
        [&](const std::string&, bool finished, const Value&) { log.push_back(finished ? "done" : "cut"); });
    // The swap happens inside the block and after the transition is set, so the curl can show the
    // old content while the tree already holds the new.
    red->removeFromSuperview();
    container->addSubview(blue);
    View::commitAnimations();
    EXPECT_EQ(container->subviews().front(), blue); // the tree changes at once

    Compositor c;
    // Composes the window afresh on each call, so the colour is that of the present clock time. A
    // pixel that is neither clearly red nor clearly blue gives '?', which fails the comparison.
    auto colourAt = [&](int x, int y) {
        c.compose(*window, nullptr, { 100, 100 }, 1);
        auto p = pixelAt(c, x, y);
        return p.r > 200 ? 'r' : p.b > 200 ? 'b' : '?';
    };
    EXPECT_EQ(colourAt(50, 50), 'r');
    advance(0.5);
    // At half time the edge is at y = 50: the sample at 25 lies above it on the new page, the one
    // at 75 still on the old.
    EXPECT_EQ(colourAt(50, 25), 'b'); // the new page has come half way down
    EXPECT_EQ(colourAt(50, 75), 'r');
    advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string> { "done" }));
    EXPECT_EQ(colourAt(50, 75), 'b');
}

// A popup built inside the page curl that opens it: its views are made and framed inside the
// block. They stand where their frames put them from the first frame (a made view starts from the
// zero frame, so animating it would grow the popup and its veil out of the screen's corner);
// a view that was on screen before the block still moves.
TEST_F(AnimationTests, ViewsMadeInsideABlockStandWhereTheBlockPutsThem)
{
    auto window = std::make_shared<Window>(Rect { 0, 0, 100, 100 });
    auto layer = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    window->addSubview(layer);
    // On screen before the block begins, with its centre at (5, 5); this is the view that is
    // expected to move.
    auto old = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    layer->addSubview(old);
    std::shared_ptr<View> veil;
    std::shared_ptr<View> page;

    View::beginAnimations("curl");
    View::setAnimationDuration(1.0);
    View::setAnimationCurve(AnimationCurve::Linear);
    View::setAnimationTransition(ViewAnimationTransition::CurlDown, layer.get(), false);
    veil = std::make_shared<View>();
    veil->setFrame({ 0, 0, 100, 100 });
    // Alpha is covered as well as the frame: a new view must not fade in to 0.5 either.
    veil->setAlpha(0.5);
    page = std::make_shared<View>();
    page->setFrame({ 20, 30, 60, 40 });
    veil->addSubview(page);
    layer->addSubview(veil);
    old->setCenter({ 55, 5 });
    View::commitAnimations();

    // Early in the curl an unwanted animation would still be far from its target, so the
    // comparison with the model would catch it.
    advance(0.1);
    for (const auto& made : { veil, page }) {
        EXPECT_FALSE(made->layer().hasAnimations());
        EXPECT_EQ(made->layer().presentationState().bounds, made->bounds());
        EXPECT_EQ(made->layer().presentationState().position, made->center());
    }
    EXPECT_EQ(veil->layer().presentationState().opacity, 0.5);
    // A tenth of the way from 5 to 55 is 10.
    EXPECT_NEAR(shownCenterOf(*old).x, 5 + 50 * 0.1, 1e-9);
    advance(1);
    EXPECT_EQ(shownCenterOf(*old), (Point { 55, 5 }));
}

TEST_F(AnimationTests, FrameAnimationsOfAnImageViewFollowTheClock)
{
    writeImage("f1.png", { 4, 4 }, Color::rgba(1, 0, 0));
    writeImage("f2.png", { 4, 4 }, Color::rgba(0, 1, 0));
    auto images = std::vector { Image::named("f1.png"), Image::named("f2.png") };
    ImageView iv(Rect { 0, 0, 4, 4 });
    iv.setAnimationImages(images);
    // Two pictures share 0.6 s, so each shows for 0.3 s and one pass takes 0.6 s.
    iv.setAnimationDuration(0.6);
    iv.setAnimationRepeatCount(2);
    iv.startAnimating();
    EXPECT_EQ(iv.currentImage(), images[0]);
    advance(0.35);
    EXPECT_EQ(iv.currentImage(), images[1]);
    // At 0.65 s the second pass has begun, with the first picture again.
    advance(0.3);
    EXPECT_EQ(iv.currentImage(), images[0]);
    EXPECT_TRUE(iv.isAnimating());
    // The clock is at 1.25 s, past the 1.2 s that two passes take.
    advance(0.6);
    EXPECT_FALSE(iv.isAnimating()); // two passes done
}

// A look at the moment the animation says its picture changes sees the new picture: each frame's,
// then the still image once the last pass ends, and nothing after that. One picture shown forever
// never changes.
TEST_F(AnimationTests, AFrameAnimationTellsWhenItsNextPictureComes)
{
    writeImage("g1.png", { 4, 4 }, Color::rgba(1, 0, 0));
    writeImage("g2.png", { 4, 4 }, Color::rgba(0, 1, 0));
    writeImage("g3.png", { 4, 4 }, Color::rgba(0, 0, 1));
    writeImage("still.png", { 4, 4 }, Color::rgba(1, 1, 1));
    const auto images = std::vector { Image::named("g1.png"), Image::named("g2.png"), Image::named("g3.png") };
    ImageView iv(Image::named("still.png"));
    iv.setAnimationImages(images);
    iv.setAnimationDuration(0.9); // a picture every 0.3 s
    iv.setAnimationRepeatCount(2);
    advance(0.123); // the frames count from the start, not from the clock's zero
    iv.startAnimating();
    const double start = iv.animationStartTime();
    advance(0.1);
    // The picture before the first change is taken here, since the loop adds one picture after
    // each change.
    std::vector<std::shared_ptr<Image>> seen { iv.currentImage() };
    std::vector<double> dueAfterStart;
    // Each round asks for the next change, moves exactly to it and looks. The loop ends when no
    // further change is announced.
    while (const auto next = iv.nextImageChange(RunLoop::main().time())) {
        // Stops the test if changes keep being announced; six are expected, so ten leaves room
        // without looping forever.
        ASSERT_LT(dueAfterStart.size(), 10u);
        dueAfterStart.push_back(*next - start);
        advance(*next - RunLoop::main().time());
        seen.push_back(iv.currentImage());
    }
    const auto expected = std::vector { images[0], images[1], images[2], images[0], images[1], images[2], iv.image() };
    EXPECT_EQ(seen, expected);
    // Three pictures in two passes give five changes between frames and one to the still image,
    // the last at 1.8 s.
    ASSERT_EQ(dueAfterStart.size(), 6u);
    for (std::size_t i = 0; i < dueAfterStart.size(); ++i)
        EXPECT_NEAR(dueAfterStart[i], 0.3 * double(i + 1), 1e-5) << i;

    ImageView single(Rect { 0, 0, 4, 4 });
    single.setAnimationImages({ images[0] });
    single.startAnimating();
    // With a single picture there is no moment to announce even while the animation runs, so the
    // answer is empty.
    EXPECT_FALSE(single.nextImageChange(RunLoop::main().time()));
}

} // namespace
} // namespace tessaly
