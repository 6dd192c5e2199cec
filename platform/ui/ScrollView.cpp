/*
 * Scrolls by moving the view's bounds origin and zooms by scaling a view the delegate names.
 * Drags, direct calls and animation frames go through applyOffset or applyZoom, which write new
 * bounds and call didScroll, so that layout and the delegate follow. At most one move is animated
 * at a time: animateTo stores it in m_animation, and a repeating timer calls step until the
 * duration is over. A new drag, zoom or offset call first stops the running move, whose completion
 * is then dropped.
 */
#include "ui/ScrollView.h"

#include "ui/Animation.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr double kFlickVelocity = 300; // points per second that turn a short drag into a page turn

// Dragging and pinching of one scroll view go together, as two fingers both move and spread.
class TogetherOnOneView final : public GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b) override
    {
        return a.view() && a.view() == b.view();
    }
};

} // namespace

struct ScrollView::Animation {
    bool zoom = false;
    Point fromOffset, toOffset;
    double fromZoom = 1, toZoom = 1;
    double start = 0;
    double duration = animationDuration;
    TimerRef timer;
    std::function<void()> done;
};

ScrollView::ScrollView()
    : ScrollView(Rect {})
{
}

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
{
    setup();
}

ScrollView::~ScrollView()
{
    if (m_animation && m_animation->timer)
        m_animation->timer->invalidate();
}

void ScrollView::setup()
{
    setClipsToBounds(true);
    // The recognisers belong to this view and never outlive it, so they may hold `this`.
    m_pan = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer&) { handlePan(); });
    m_pinch = std::make_shared<PinchGestureRecognizer>([this](GestureRecognizer&) { handlePinch(); });
    static auto together = std::make_shared<TogetherOnOneView>();
    m_pan->setDelegate(together);
    m_pinch->setDelegate(together);
    addGestureRecognizer(m_pan);
    addGestureRecognizer(m_pinch);
}

void ScrollView::setContentSize(Size size)
{
    m_contentSize = size;
    setNeedsLayout();
}

Point ScrollView::maximumContentOffset() const
{
    return { std::max(0.0, m_contentSize.width - bounds().width()),
        std::max(0.0, m_contentSize.height - bounds().height()) };
}

void ScrollView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
    m_pan->setEnabled(on);
}

void ScrollView::didScroll()
{
    setNeedsLayout();
    if (auto d = m_delegate.lock())
        d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    // The offset is taken as given, past the content's limits too; callers that need it inside
    // clamp it first, as scrollRectToVisible does.
    if (animated) {
        animateTo(offset, m_zoom, [this] {
            if (auto d = m_delegate.lock())
                d->scrollViewDidEndScrollingAnimation(*this);
        });
        return;
    }
    stopAnimation();
    applyOffset(offset);
}

void ScrollView::applyOffset(Point offset)
{
    Rect b = bounds();
    if (b.origin == offset)
        return;
    b.origin = offset;
    setBounds(b);
    didScroll();
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    Rect b = bounds();
    Point offset = b.origin;
    // The far edge is tried first and the near edge after it, so the near edge wins for a
    // rectangle larger than the view. With a view 100 wide at 0 and a rectangle from 50 to 250, x
    // becomes 150 and then 50.
    if (rect.maxX() > b.maxX())
        offset.x = rect.maxX() - b.width();
    if (rect.minX() < offset.x)
        offset.x = rect.minX();
    if (rect.maxY() > b.maxY())
        offset.y = rect.maxY() - b.height();
    if (rect.minY() < offset.y)
        offset.y = rect.minY();
    Point max = maximumContentOffset();
    offset = { std::clamp(offset.x, 0.0, max.x), std::clamp(offset.y, 0.0, max.y) };
    setContentOffset(offset, animated);
}

View* ScrollView::zoomingView()
{
    auto d = m_delegate.lock();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    if (!animated) {
        stopAnimation();
        applyZoom(scale, bounds().center());
        return;
    }
    animateTo(contentOffset(), std::clamp(scale, m_minZoom, m_maxZoom), [this] {
        if (auto d = m_delegate.lock())
            d->scrollViewDidEndZooming(*this, zoomingView(), m_zoom);
    });
}

void ScrollView::setZoomScale(double scale, Point anchor)
{
    stopAnimation();
    applyZoom(scale, anchor);
}

void ScrollView::applyZoom(double scale, Point anchor)
{
    View* v = zoomingView();
    if (!v)
        return;
    scale = std::clamp(scale, m_minZoom, std::max(m_minZoom, m_maxZoom));
    double old = m_zoom;
    // The zoomed view keeps its top-left corner; its size grows with the scale.
    Point origin = v->frame().origin;
    v->setTransform(AffineTransform::scale(scale, scale));
    Rect grown = v->frame();
    // A new transform can move the frame's corner, so the centre is shifted by the difference to
    // bring the corner back.
    v->setCenter(v->center() + (origin - grown.origin));
    m_zoom = scale;
    m_contentSize = { origin.x + v->bounds().width() * scale, origin.y + v->bounds().height() * scale };
    // The content point under the anchor moves away from the zoomed view's corner by the ratio of
    // the scales, and the offset follows it. With the corner at 0, an anchor at 100 and a zoom
    // from 1 to 2, the point moves to 200 and the offset grows by 100, before clamping.
    Point moved = origin + (anchor - origin) * (old > 0 ? scale / old : 1);
    Point offset = contentOffset() + (moved - anchor);
    Point max = maximumContentOffset();
    offset = { std::clamp(offset.x, 0.0, max.x), std::clamp(offset.y, 0.0, max.y) };
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    didScroll();
    if (auto d = m_delegate.lock())
        d->scrollViewDidZoom(*this);
}

void ScrollView::animateTo(Point offset, double zoom, std::function<void()> done)
{
    stopAnimation();
    auto a = std::make_unique<Animation>();
    // An equal zoom makes this an offset move; otherwise step leaves both offsets unused and zooms
    // about the centre.
    a->zoom = zoom != m_zoom;
    a->fromOffset = contentOffset();
    a->toOffset = offset;
    a->fromZoom = m_zoom;
    a->toZoom = zoom;
    a->start = RunLoop::main().time();
    a->done = std::move(done);
    // The timer holds the view weakly, so a running move does not keep it alive; the view must be
    // owned by a shared_ptr for steps to reach it.
    std::weak_ptr<View> weak = weak_from_this();
    a->timer = RunLoop::main().scheduleTimer(kFrameInterval, true, [weak](Timer&) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
            self->step();
    });
    m_animation = std::move(a);
}

void ScrollView::stopAnimation()
{
    if (!m_animation)
        return;
    m_animation->timer->invalidate();
    m_animation.reset();
    // The completion that would have cleared this flag is dropped with the animation.
    m_decelerating = false;
}

void ScrollView::step()
{
    if (!m_animation)
        return;
    Animation& a = *m_animation;
    // Progress comes from the clock, not from counting frames, so late timers do not lengthen the
    // move: 0.15 s after the start t is 0.5.
    double t = std::clamp((RunLoop::main().time() - a.start) / a.duration, 0.0, 1.0);
    double e = TimingFunction::easeOut().evaluate(t);
    if (a.zoom)
        applyZoom(a.fromZoom + (a.toZoom - a.fromZoom) * e, bounds().center());
    else
        applyOffset(t >= 1 ? a.toOffset : a.fromOffset + (a.toOffset - a.fromOffset) * e);
    if (t < 1)
        return;
    // The reset destroys the animation, so the completion is moved out first; it runs last because
    // it may start another move.
    auto done = std::move(a.done);
    a.timer->invalidate();
    m_animation.reset();
    if (done)
        done();
}

void ScrollView::handlePan()
{
    auto state = m_pan->state();
    if (state == GestureRecognizer::State::Began) {
        // Stopped before the offset is read, so the drag starts where the animation had got to.
        stopAnimation();
        m_dragStartOffset = contentOffset();
        m_dragging = true;
        if (auto d = m_delegate.lock())
            d->scrollViewWillBeginDragging(*this);
    }
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        Point t = m_pan->translationInView(this);
        Point max = maximumContentOffset();
        Point offset = m_dragStartOffset - t;
        applyOffset({ std::clamp(offset.x, 0.0, max.x), std::clamp(offset.y, 0.0, max.y) });
        return;
    }
    if (state != GestureRecognizer::State::Ended && state != GestureRecognizer::State::Cancelled)
        return;
    m_dragging = false;
    auto d = m_delegate.lock();
    // Without paging the content stays where it was let go. The size test also guards the
    // divisions below.
    if (!m_paging || bounds().width() <= 0 || bounds().height() <= 0) {
        if (d)
            d->scrollViewDidEndDragging(*this, false);
        return;
    }
    // Settle on the nearest page; a flick turns at least one page from where the drag began.
    Size page = bounds().size;
    Point offset = contentOffset();
    Point velocity = m_pan->velocityInView(this);
    // Works on one axis. With pages of 400, a drag from 0 let go at 60 rounds back to page 0, but
    // at a velocity of -500 it goes on to page 1, at 400. The clamp lets a last, partial page end
    // at the content's edge.
    auto settle = [&](double pos, double start, double size, double v, double max) {
        double target = std::round(pos / size);
        double startPage = std::round(start / size);
        if (std::fabs(v) > kFlickVelocity && target == startPage)
            target = startPage + (v < 0 ? 1 : -1);
        return std::clamp(target * size, 0.0, max);
    };
    Point max = maximumContentOffset();
    Point target { settle(offset.x, m_dragStartOffset.x, page.width, velocity.x, max.x),
        settle(offset.y, m_dragStartOffset.y, page.height, velocity.y, max.y) };
    bool moves = !(target == offset);
    if (d)
        d->scrollViewDidEndDragging(*this, moves);
    if (!moves)
        return;
    m_decelerating = true;
    if (d)
        d->scrollViewWillBeginDecelerating(*this);
    animateTo(target, m_zoom, [this] {
        m_decelerating = false;
        if (auto dd = m_delegate.lock())
            dd->scrollViewDidEndDecelerating(*this);
    });
}

void ScrollView::handlePinch()
{
    auto state = m_pinch->state();
    if (!zoomingView())
        return;
    if (state == GestureRecognizer::State::Began) {
        stopAnimation();
        m_pinchStartZoom = m_zoom;
        m_zooming = true;
    }
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        // The recogniser's scale is applied to the zoom at the start of the pinch, not to the
        // latest one, so changes do not compound: 1.5 at a scale of 2 gives 3, if the limits
        // allow.
        applyZoom(m_pinchStartZoom * m_pinch->scale(), m_pinch->locationInView(this));
        return;
    }
    m_zooming = false;
    if (auto d = m_delegate.lock())
        d->scrollViewDidEndZooming(*this, zoomingView(), m_zoom);
}

} // namespace tessaly
