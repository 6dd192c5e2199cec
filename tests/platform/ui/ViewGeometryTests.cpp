/*
 * Checks how views map points, answer touches, keep their child order and resize their children,
 * with coordinates worked out by hand. A view's frame follows from its centre, bounds and
 * transform; conversions and hit tests carry a point through those transforms and through each
 * parent's bounds origin, which is how scrolling enters. The tests share only two helpers, one
 * that makes a tagged view and one that compares points. Tags let a hit test's answer be read as a
 * number.
 */
#include "UiFixture.h"

#include "ui/ScrollView.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessaly {
namespace {

constexpr double pi = std::numbers::pi;

// Rotations go through sine and cosine, so converted points carry rounding error and are compared
// within a tolerance instead of exactly.
void expectNear(Point actual, Point expected, double eps = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

std::shared_ptr<View> box(Rect frame, int tag = 0)
{
    auto v = std::make_shared<View>(frame);
    v->setTag(tag);
    return v;
}

TEST(ViewGeometryTests, FrameFollowsCenterBoundsAndTransform)
{
    auto v = box({ 100, 50, 200, 100 });
    EXPECT_EQ(v->center(), (Point { 200, 100 }));
    // Scaling works about the centre, which stays at (200, 100): half of 400 by 200 on either side
    // puts the corner at (0, 0). The bounds keep their unscaled size.
    v->setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(v->frame(), (Rect { 0, 0, 400, 200 }));
    EXPECT_EQ(v->bounds().size, (Size { 200, 100 }));

    // A quarter turn: the frame is the turned box; setting it back swaps the bounds' sides.
    v->setTransform(AffineTransform::rotation(-pi / 2));
    // The centre has not moved, so the turned box of 100 by 200 starts at 200 - 50 = 150 and 100 -
    // 100 = 0.
    EXPECT_EQ(v->frame(), (Rect { 150, 0, 100, 200 }));
    v->setFrame({ 0, 45, 900, 160 });
    EXPECT_EQ(v->bounds().size, (Size { 160, 900 }));
    EXPECT_EQ(v->frame(), (Rect { 0, 45, 900, 160 }));
}

TEST(ViewGeometryTests, ConversionGoesThroughTransformsAndScrollOffsetsBothWays)
{
    auto root = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    auto scroller = box({ 100, 100, 400, 300 });
    scroller->setBounds({ 50, 20, 400, 300 }); // scrolled by (50, 20)
    auto turned = box({ 200, 100, 100, 40 });
    turned->setTransform(AffineTransform::rotation(pi / 2));
    auto scaled = box({ 600, 400, 100, 100 });
    scaled->setTransform(AffineTransform::scale(3, 3));
    root->addSubview(scroller);
    scroller->addSubview(turned);
    root->addSubview(scaled);

    // The scroll offset moves content up-left on screen.
    expectNear(scroller->convertPointTo({ 50, 20 }, nullptr), { 100, 100 });
    // A quarter turn clockwise about the centre (250, 120 in the scroller): +x goes down.
    expectNear(turned->convertPointTo({ 0, 0 }, scroller.get()), { 270, 70 });
    // Relative to the centre, (100, 0) is (50, -20). A quarter turn maps (x, y) to (-y, x), giving
    // (20, 50) and so (270, 170).
    expectNear(turned->convertPointTo({ 100, 0 }, scroller.get()), { 270, 170 });

    struct Case {
        View* from;
        View* to;
        Point p;
    };
    const Case cases[] = {
        { turned.get(), scaled.get(), { 10, 30 } },
        { scaled.get(), turned.get(), { 1, 99 } },
        { turned.get(), nullptr, { 99, 1 } },
        { scroller.get(), scaled.get(), { 0, 0 } },
    };
    for (const auto& c : cases) {
        Point there = c.from->convertPointTo(c.p, c.to);
        // A null target stands for the window's coordinates. There is then no view to call for the
        // way back, so the source view converts from null itself.
        Point back = c.to ? c.to->convertPointTo(there, c.from) : c.from->convertPointFrom(there, nullptr);
        expectNear(back, c.p, 1e-9);
    }
    // The scaled view's local point (10, 10) sits 3x further from its centre on screen.
    expectNear(scaled->convertPointTo({ 10, 10 }, nullptr), { 650 - 40 * 3, 450 - 40 * 3 });
    // A rectangle converts to the upright box round its turned corners, so 100 by 40 becomes 40 by
    // 100.
    Rect r = turned->convertRectTo(turned->bounds(), nullptr);
    EXPECT_NEAR(r.width(), 40, 1e-9);
    EXPECT_NEAR(r.height(), 100, 1e-9);
}

TEST(ViewGeometryTests, HitTestingGoesFrontToBackAndSkipsWhatCannotBeTouched)
{
    auto root = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    auto back = box({ 0, 0, 200, 200 }, 1);
    auto front = box({ 100, 100, 200, 200 }, 2);
    root->addSubview(back);
    root->addSubview(front);
    // The two boxes overlap in the square from 100 to 200, so (150, 150) lies in both and the one
    // added later wins.
    EXPECT_EQ(root->hitTest({ 150, 150 })->tag(), 2);
    EXPECT_EQ(root->hitTest({ 50, 50 })->tag(), 1);

    struct Case {
        const char* what;
        std::function<void()> change;
        int expected;
    };
    const Case cases[] = {
        { "hidden", [&] { front->setHidden(true); }, 1 },
        { "transparent", [&] { front->setAlpha(0.001); }, 1 },
        { "no interaction", [&] { front->setUserInteractionEnabled(false); }, 1 },
        { "sent to back", [&] { root->sendSubviewToBack(front.get()); }, 1 },
        { "brought to front", [&] { root->bringSubviewToFront(front.get()); }, 2 },
    };
    for (const auto& c : cases) {
        // All the cases change the same front view, so each round first undoes the one before:
        // shown, opaque, touchable and on top. Without this, a front view left hidden would give 1
        // whatever the next case did.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        root->bringSubviewToFront(front.get());
        c.change();
        EXPECT_EQ(root->hitTest({ 150, 150 })->tag(), c.expected) << c.what;
    }

    // A subview outside its parent's bounds is not hit, clipping or not.
    auto outside = box({ 250, 0, 20, 20 }, 3);
    // It would lie at x 250 to 270, but its parent ends at 200, so the touch at (255, 5) falls to
    // the window.
    back->addSubview(outside);
    EXPECT_EQ(root->hitTest({ 255, 5 }), root.get());
}

TEST(ViewGeometryTests, HitTestingFollowsRotationScrollOffsetAndZoom)
{
    auto root = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    // A thin bar turned upright: it covers x 490..510, y 400..600 on screen.
    auto bar = box({ 400, 490, 200, 20 }, 7);
    bar->setTransform(AffineTransform::rotation(pi / 2));
    root->addSubview(bar);
    EXPECT_EQ(root->hitTest({ 500, 420 })->tag(), 7);
    // This point lies inside the bar's rectangle as first given but outside the turned bar, so a
    // test against the unturned rectangle would hit it.
    EXPECT_EQ(root->hitTest({ 420, 500 }), root.get());

    auto scroll = std::make_shared<ScrollView>(Rect { 0, 0, 300, 300 });
    auto content = box({ 0, 0, 300, 300 }, 8);
    auto target = box({ 400, 100, 50, 50 }, 9);
    scroll->setContentSize({ 1000, 1000 });
    content->setFrame({ 0, 0, 1000, 1000 });
    content->addSubview(target);
    scroll->addSubview(content);
    root->addSubview(scroll);
    EXPECT_EQ(root->hitTest({ 120, 120 })->tag(), 8);
    // Scrolling by 300 puts content point (420, 120) under the touch at (120, 120), inside the
    // target's 400 to 450 by 100 to 150.
    scroll->setContentOffset({ 300, 0 });
    EXPECT_EQ(root->hitTest({ 120, 120 })->tag(), 9);

    // The scroll view asks its delegate which view to scale. The answer here is a plain pointer
    // that keeps nothing alive, so the content view must exist as long as zooming goes on.
    struct Zoom : ScrollViewDelegate {
        View* view = nullptr;
        View* viewForZoomingInScrollView(ScrollView&) override { return view; }
    };
    auto zoom = std::make_shared<Zoom>();
    zoom->view = content.get();
    scroll->setDelegate(zoom);
    // Raised before zooming, because setZoomScale is held to this limit: with a maximum below 2
    // the next request would be cut short.
    scroll->setMaximumZoomScale(3);
    scroll->setContentOffset({ 0, 0 });
    scroll->setZoomScale(2, Point { 0, 0 });
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentSize(), (Size { 2000, 2000 }));
    // Content (400..450, 100..150) now sits at (800..900, 200..300).
    EXPECT_EQ(root->hitTest({ 850, 250 }), root.get()); // outside the 300-point scroll view
    // Offset plus touch gives (850, 250) in the zoomed content, halved to (425, 125), inside the
    // target. The touch at (50, 50) comes to (375, 75), which only the content covers.
    scroll->setContentOffset({ 700, 100 });
    EXPECT_EQ(root->hitTest({ 150, 150 })->tag(), 9);
    EXPECT_EQ(root->hitTest({ 50, 50 })->tag(), 8);
    expectNear(target->convertPointTo({ 0, 0 }, nullptr), { 100, 100 });
    // Beyond the limits the zoom stops at the maximum.
    scroll->setZoomScale(10, Point { 0, 0 });
    EXPECT_EQ(scroll->zoomScale(), 3);
}

TEST(ViewGeometryTests, HitTestCanBeOverriddenToLetTouchesThrough)
{
    // An overlay that lets touches through a hole, as a tutorial mask does.
    struct Overlay : View {
        using View::View;
        View* hitTest(Point p) override
        {
            // Null says that neither this view nor its children take the touch, so the search goes
            // on to the view behind. The hole is the same in window and overlay coordinates, since
            // the overlay starts at (0, 0).
            if (Rect { 100, 100, 50, 50 }.contains(p))
                return nullptr;
            return View::hitTest(p);
        }
    };
    auto root = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    auto under = box({ 0, 0, 1024, 768 }, 1);
    auto overlay = std::make_shared<Overlay>(Rect { 0, 0, 1024, 768 });
    overlay->setTag(2);
    root->addSubview(under);
    root->addSubview(overlay);
    EXPECT_EQ(root->hitTest({ 120, 120 })->tag(), 1);
    EXPECT_EQ(root->hitTest({ 300, 300 })->tag(), 2);
}

TEST(ViewGeometryTests, TagsAndSubviewOrder)
{
    auto root = box({ 0, 0, 100, 100 }, 5);
    auto a = box({}, 1);
    auto b = box({}, 2);
    auto c = box({}, 3);
    // Shares tag 2 with b, so the search order decides which of the two is found: this one, inside
    // a, comes before a's sibling.
    auto deep = box({}, 2);
    root->addSubview(a);
    root->addSubview(c);
    // The order becomes a, b, c, although c was added before b.
    root->insertSubviewBelow(b, c.get());
    a->addSubview(deep);
    EXPECT_EQ(root->viewWithTag(5), root.get());
    EXPECT_EQ(root->viewWithTag(2), deep.get()); // depth first, in order
    EXPECT_EQ(root->viewWithTag(42), nullptr);
    ASSERT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(root->subviews()[1], b);
    // c is already a child, so this moves it to the head of the list and does not add it twice.
    root->insertSubview(c, 0);
    EXPECT_EQ(root->subviews()[0], c);
    // Adding a view to another parent moves it; a view cannot contain its own ancestor.
    a->addSubview(c);
    EXPECT_EQ(c->superview(), a.get());
    EXPECT_EQ(root->subviews().size(), 2u);
    // root is an ancestor of deep, so the call is refused and root stays without a parent.
    // Accepting it would close the tree into a ring, and walks up or down would not end.
    deep->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(a->subviews().size(), 1u);
}

TEST(ViewGeometryTests, FlexibleMarginsKeepASubviewCentred)
{
    auto parent = box({ 0, 0, 100, 40 });
    auto child = box({ 30, 10, 40, 20 });
    child->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    auto filler = box({ 10, 10, 80, 20 });
    filler->setAutoresizingMask(AutoresizingFlexibleWidth);
    parent->addSubview(child);
    parent->addSubview(filler);
    // The parent grows by 100. The child's margins of 30 and 30 take 50 each, moving it to x 80 at
    // its old width; the filler's width takes the whole 100, going from 80 to 180. Children and
    // masks have to be in place first, since it is the resize that applies them.
    parent->setFrame({ 0, 0, 200, 40 });
    EXPECT_EQ(child->frame(), (Rect { 80, 10, 40, 20 }));
    EXPECT_EQ(filler->frame(), (Rect { 10, 10, 180, 20 }));
}

} // namespace
} // namespace tessaly
