/*
 * Recognises taps, pans, pinches and long presses from the touches each recognizer is given. The
 * touch handlers of the subclasses measure distance, time and finger count in window coordinates
 * and report what they find through setState, which asks the delegate, tells the window and runs
 * the actions. A gesture starts at Possible and, once ended, cancelled or failed, stays there
 * until reset. Delayed steps run on the main run loop and hold only weak references.
 */
#include "ui/GestureRecognizer.h"

#include "ui/View.h"
#include "ui/Window.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

constexpr double kTapSlop = 10; // a tap that moves further is no tap
constexpr double kMultiTapSlop = 45; // later taps of a double tap land near the first
constexpr double kMultiTapInterval = 0.35;
constexpr double kPanThreshold = 10;
constexpr double kPinchThreshold = 4;

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A vector of window coordinates in a view's coordinates.
Point vectorInView(Point v, const View* view)
{
    if (!view)
        return v;
    // Converting the zero point as well and subtracting it cancels the view's offset, so only its
    // scale and rotation act on the vector.
    Point o = view->convertPointFrom({ 0, 0 }, nullptr);
    Point p = view->convertPointFrom(v, nullptr);
    return p - o;
}

Point vectorFromView(Point v, const View* view)
{
    if (!view)
        return v;
    Point o = view->convertPointTo({ 0, 0 }, nullptr);
    Point p = view->convertPointTo(v, nullptr);
    return p - o;
}

} // namespace

GestureRecognizer::GestureRecognizer(Action action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

double GestureRecognizer::now()
{
    return RunLoop::main().time();
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Going through setState lets the actions hear of a cancelled gesture, while one that had not
    // begun fails without calling them.
    if (!enabled) {
        if (m_state == State::Began || m_state == State::Changed)
            setState(State::Cancelled);
        else if (m_state == State::Possible)
            setState(State::Failed);
    }
}

Point GestureRecognizer::centroid() const
{
    // With no finger down, the position saved by the last setState stands in, which also avoids
    // dividing by zero.
    if (m_touches.empty())
        return m_lastCentroid;
    Point sum;
    for (const auto& t : m_touches)
        sum = sum + t->locationInWindow();
    return sum * (1.0 / static_cast<double>(m_touches.size()));
}

Point GestureRecognizer::locationInView(const View* view) const
{
    Point c = centroid();
    return view ? view->convertPointFrom(c, nullptr) : c;
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const
{
    // An index past the last touch gives the centroid instead.
    if (index >= m_touches.size())
        return locationInView(view);
    return m_touches[index]->locationInView(view);
}

void GestureRecognizer::touchesCancelled(const TouchList&)
{
    if (m_state == State::Began || m_state == State::Changed)
        setState(State::Cancelled);
    else if (m_state == State::Possible)
        setState(State::Failed);
}

void GestureRecognizer::reset()
{
    m_state = State::Possible;
}

bool GestureRecognizer::canPrevent(GestureRecognizer& other)
{
    // Consent from either delegate is enough for both to run, so each is asked in turn.
    if (auto d = m_delegate.lock(); d && d->gestureRecognizerShouldRecognizeSimultaneously(*this, other))
        return false;
    if (auto d = other.m_delegate.lock(); d && d->gestureRecognizerShouldRecognizeSimultaneously(other, *this))
        return false;
    return true;
}

void GestureRecognizer::setState(State state)
{
    State old = m_state;
    // Changed may repeat, since each movement must reach the actions; other repeated states are
    // dropped.
    if (old == state && state != State::Changed)
        return;
    // A finished gesture ignores later reports, so fingers still down cannot revive it. reset
    // writes m_state directly and is not stopped here.
    if (isTerminal(old) && state != State::Possible)
        return;
    // Only the step out of Possible asks the delegate: Began for continuous gestures, Ended for a
    // tap. A refusal turns it into Failed, which runs no actions.
    bool recognizing = old == State::Possible && (state == State::Began || state == State::Ended);
    if (recognizing) {
        auto d = m_delegate.lock();
        if (!m_enabled || (d && !d->gestureRecognizerShouldBegin(*this)))
            state = State::Failed;
    }
    m_lastCentroid = centroid();
    m_state = state;
    // An action may drop the last outside reference to this recognizer; this one keeps it alive to
    // the end of the method. It needs the recognizer to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (recognizing && state != State::Failed && m_window)
        m_window->recognizerDidRecognize(*this);
    if (state == State::Began || state == State::Changed || state == State::Ended || state == State::Cancelled) {
        // The loop runs over a copy because an action may call addTarget, which could move the
        // vector's storage.
        auto actions = m_actions;
        for (auto& action : actions)
            action(*this);
    }
    // While touches remain, the final state is kept. With none left, as when a tap's timeout fires
    // between taps, the recognizer is made ready at once. m_state is read again since an action
    // may have changed it.
    if (isTerminal(m_state) && m_touches.empty())
        reset();
}

// ---- Tap

void TapGestureRecognizer::touchesBegan(const TouchList& touches)
{
    // The next finger came in time, so the timeout that would fail the sequence is stopped.
    if (m_timeout) {
        m_timeout->invalidate();
        m_timeout.reset();
    }
    for (const auto& t : touches) {
        // Only the first finger of the first tap sets the anchor; later fingers and later taps are
        // measured against it.
        if (m_taps == 0 && m_downs.empty())
            m_firstDown = t->locationInWindow();
        else if (distance(t->locationInWindow(), m_firstDown) > kMultiTapSlop) {
            setState(State::Failed);
            return;
        }
        m_downs.emplace_back(t->identifier(), t->locationInWindow());
    }
    // Keeps the highest finger count of this tap, as fingers may lift one at a time before the tap
    // is judged.
    m_maxTouches = std::max(m_maxTouches, static_cast<int>(this->touches().size()));
    if (m_maxTouches > numberOfTouchesRequired)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchList& touches)
{
    // Each finger is compared with its own landing point, and straying once fails the tap even if
    // the finger returns.
    for (const auto& t : touches)
        for (const auto& [id, where] : m_downs)
            if (id == t->identifier() && distance(where, t->locationInWindow()) > kTapSlop) {
                setState(State::Failed);
                return;
            }
}

void TapGestureRecognizer::touchesEnded(const TouchList& touches)
{
    if (state() != State::Possible)
        return;
    // The ended touches are still counted in touches() here.
    if (this->touches().size() > touches.size())
        return;
    // Too few fingers is only known now: with 2 required and a peak of 1, the tap fails here.
    if (m_maxTouches != numberOfTouchesRequired) {
        setState(State::Failed);
        return;
    }
    // With two taps required, the first lift makes m_taps 1 and starts the 0.35 s wait; the second
    // makes it 2 and ends the gesture. m_firstDown is kept between them.
    ++m_taps;
    m_maxTouches = 0;
    m_downs.clear();
    if (m_taps >= numberOfTapsRequired) {
        setState(State::Ended);
        return;
    }
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timeout = RunLoop::main().performAfterDelay(kMultiTapInterval, [weak] {
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock()))
            self->setState(State::Failed);
    });
}

void TapGestureRecognizer::reset()
{
    // A timeout left running could fail the next sequence.
    if (m_timeout)
        m_timeout->invalidate();
    m_timeout.reset();
    m_taps = 0;
    m_maxTouches = 0;
    m_downs.clear();
    GestureRecognizer::reset();
}

// ---- Pan

Point PanGestureRecognizer::translationInView(const View* view) const
{
    return vectorInView(centroid() - m_start, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    // Moves the start instead of storing an offset: with the centroid at x 50 in an unscaled view,
    // a translation of 10 puts the start at 40, and one of zero puts it under the fingers.
    m_start = centroid() - vectorFromView(translation, view);
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    return vectorInView(m_velocity, view);
}

void PanGestureRecognizer::touchesBegan(const TouchList&)
{
    int count = static_cast<int>(touches().size());
    if (count > maximumNumberOfTouches) {
        if (state() == State::Possible)
            setState(State::Failed);
        return;
    }
    // Keep the translation continuous when a finger joins.
    Point c = centroid();
    // With start 0 and last centroid 30, a second finger that moves the centroid to 50 shifts the
    // start to 20, so the translation stays 30.
    if (state() == State::Possible && count == 1)
        m_start = c;
    else
        m_start = m_start + (c - m_last);
    m_last = c;
    m_lastTime = now();
}

void PanGestureRecognizer::touchesMoved(const TouchList&)
{
    Point c = centroid();
    double t = now();
    // Two moves at the same time would divide by zero; the earlier velocity is kept instead.
    if (t > m_lastTime)
        m_velocity = (c - m_last) * (1.0 / (t - m_lastTime));
    m_last = c;
    m_lastTime = t;
    int count = static_cast<int>(touches().size());
    if (state() == State::Possible) {
        // The start is not moved when the pan begins, so the first translation reported already
        // exceeds 10 points.
        if (count >= minimumNumberOfTouches && count <= maximumNumberOfTouches && distance(c, m_start) > kPanThreshold)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchList& ended)
{
    if (touches().size() > ended.size()) {
        // A finger lifted while others stay: the centroid jumps; the translation must not.
        Point before = centroid();
        Point after;
        int left = 0;
        for (const auto& t : touches())
            if (std::find(ended.begin(), ended.end(), t) == ended.end()) {
                after = after + t->locationInWindow();
                ++left;
            }
        // More touches are down than ended, so at least one is left and the divisor is not zero.
        after = after * (1.0 / left);
        m_start = m_start + (after - before);
        // Starting from the new centroid keeps the jump out of the next velocity.
        m_last = after;
        return;
    }
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void PanGestureRecognizer::reset()
{
    // The start and last positions need no clearing, as the next first finger sets them.
    m_velocity = {};
    GestureRecognizer::reset();
}

// ---- Pinch

double PinchGestureRecognizer::spread() const
{
    // Only the first two touches count; further fingers do not change the spread.
    const auto& t = touches();
    if (t.size() < 2)
        return 0;
    return distance(t[0]->locationInWindow(), t[1]->locationInWindow());
}

void PinchGestureRecognizer::setScale(double scale)
{
    double s = spread();
    // With two fingers 150 apart, setScale(1) makes 150 the new reference, so a spread of 300 then
    // gives 2. With fewer fingers only the reported value changes.
    if (s > 0) {
        m_startSpread = s;
        m_base = scale;
    }
    m_scale = scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchList&)
{
    if (touches().size() == 2 && state() == State::Possible) {
        m_startSpread = spread();
        m_base = 1;
        m_scale = 1;
        m_lastTime = now();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchList&)
{
    // A zero starting spread cannot serve as a divisor, so such a pinch waits for setScale or a
    // new start.
    if (touches().size() < 2 || m_startSpread <= 0)
        return;
    double s = spread();
    double scale = m_base * s / m_startSpread;
    double t = now();
    if (t > m_lastTime)
        m_velocity = (scale - m_scale) / (t - m_lastTime);
    m_lastTime = t;
    m_scale = scale;
    if (state() == State::Possible) {
        // The threshold is in points of spread, not in scale, and counts both ways, together or
        // apart.
        if (std::fabs(s - m_startSpread) > kPinchThreshold)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchList& ended)
{
    // Any lifted finger ends a running pinch, even with others still down.
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Ended);
        return;
    }
    // Before it begins, one finger may lift and land again; touchesBegan then measures a fresh
    // starting spread. Only the last lift fails it.
    if (touches().size() <= ended.size() && state() == State::Possible)
        setState(State::Failed);
}

void PinchGestureRecognizer::reset()
{
    m_startSpread = 0;
    m_base = 1;
    m_scale = 1;
    m_velocity = 0;
    GestureRecognizer::reset();
}

// ---- Long press

void LongPressGestureRecognizer::touchesBegan(const TouchList&)
{
    if (state() != State::Possible)
        return;
    int count = static_cast<int>(touches().size());
    if (count > numberOfTouchesRequired) {
        setState(State::Failed);
        return;
    }
    // The press is timed from the moment the required number of fingers is down.
    if (count < numberOfTouchesRequired)
        return;
    m_start = centroid();
    if (m_timer)
        m_timer->invalidate();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timer = RunLoop::main().performAfterDelay(minimumPressDuration, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        // Movement or a lift may have failed the press while the timer ran on, so state and finger
        // count are checked again.
        if (self && self->state() == State::Possible
            && static_cast<int>(self->touches().size()) == self->numberOfTouchesRequired)
            self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchList&)
{
    if (state() == State::Possible) {
        // allowableMovement applies only until the press begins; after that any movement is
        // reported as Changed.
        if (distance(centroid(), m_start) > allowableMovement)
            setState(State::Failed);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchList&)
{
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void LongPressGestureRecognizer::reset()
{
    // The callback checks only state and finger count, so a leftover timer could begin the next
    // press too early.
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    GestureRecognizer::reset();
}

} // namespace tessaly
