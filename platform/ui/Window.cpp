/*
 * Tracks which window is key, swaps the root controller's view, and turns batches of touch changes
 * into calls on gesture recognisers and views. sendTouches works in three steps: it records the
 * whole batch in m_active, has deliver run the handlers phase by phase, then drops the finished
 * touches and resets recognisers that are done. m_active, keyed by touch id, ties these together:
 * deliver skips ids no longer in it, and recognizerDidRecognize clears toView there to stop a
 * touch reaching its view.
 */
#include "ui/Window.h"

#include "foundation/RunLoop.h"
#include "ui/GestureRecognizer.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

Window*& keyWindowSlot()
{
    // Does not own the window, so the destructor has to clear it or keyWindow() would return a
    // dangling pointer.
    static Window* key = nullptr;
    return key;
}

} // namespace

Window::Window()
    : Window(Screen::main().bounds())
{
}

Window::Window(const Rect& frame)
    : View(frame)
{
}

Window::~Window()
{
    if (keyWindowSlot() == this)
        keyWindowSlot() = nullptr;
}

void Window::makeKeyAndVisible()
{
    keyWindowSlot() = this;
    setHidden(false);
}

bool Window::isKeyWindow() const
{
    return keyWindowSlot() == this;
}

Window* Window::keyWindow()
{
    return keyWindowSlot();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (m_rootViewController == controller)
        return;
    // A controller whose view was not loaded has nothing in the window to take out. The old view
    // leaves before the assignment below, which may release the last reference to its controller.
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->removeViewFromSuperview(false);
    m_rootViewController = std::move(controller);
    if (m_rootViewController) {
        auto view = m_rootViewController->view();
        view->setFrame(bounds());
        m_rootViewController->addViewTo(*this, false);
    }
}

void Window::sendTouches(const std::vector<TouchChange>& changes)
{
    // Handlers may drop the last outside reference to this window; this one keeps it alive until
    // the cleanup below is done.
    auto keep = weak_from_this().lock();
    // Touches meet the views where the next frame would show them.
    layoutIfNeeded();
    double now = RunLoop::main().time();
    std::vector<std::shared_ptr<Touch>> began, moved, ended, cancelled;
    // Strong references, each recogniser once: the cleanup after delivery still needs them, while
    // m_active holds them only weakly.
    std::vector<std::shared_ptr<GestureRecognizer>> involved;

    for (const auto& change : changes) {
        if (change.phase == TouchPhase::Began) {
            // An id already in progress cannot begin again; the touch under way goes on unchanged.
            if (m_active.count(change.id))
                continue;
            View* hit = hitTest(change.location);
            if (!hit || hit->weak_from_this().expired())
                continue;
            // An exclusive view shares the window with no touch on another view, whichever of the
            // two came first. Touches begun earlier in this same batch count, as they are already
            // in m_active.
            bool blocked = false;
            for (const auto& [id, a] : m_active) {
                View* v = a.touch->view();
                if (v && v != hit && (v->isExclusiveTouch() || hit->isExclusiveTouch()))
                    blocked = true;
            }
            if (blocked)
                continue;
            auto touch = std::make_shared<Touch>();
            touch->m_id = change.id;
            touch->m_phase = TouchPhase::Began;
            touch->m_timestamp = now;
            touch->m_location = touch->m_previous = change.location;
            touch->m_window = this;
            touch->m_view = hit->weak_from_this();
            bool nearLast = std::hypot(change.location.x - m_lastTapPoint.x, change.location.y - m_lastTapPoint.y)
                <= kMultiTapSlop;
            // A last tap later than now was on another clock (a test's new manual one).
            const bool soonAfterLast
                = m_lastTapTime >= 0 && now >= m_lastTapTime && now - m_lastTapTime <= kMultiTapInterval;
            // With a lift-off at 10.00 s and (100, 100), a touch at 10.30 s and (120, 100) is 20
            // points away and counts 2; at (130, 140) it is 50 points away, past the slop of 45,
            // and counts 1.
            touch->m_tapCount = soonAfterLast && nearLast ? m_lastTapCount + 1 : 1;
            touch->m_followsWork = touch->m_tapCount > 1 && m_lastTapStartedWork;
            Active a;
            a.touch = touch;
            // A view without multiple touch gets one touch at a time. A further one is still
            // tracked and still goes to the recognisers, but not to the view.
            if (!hit->isMultipleTouchEnabled())
                for (const auto& [id, other] : m_active)
                    if (other.toView && other.touch->view() == hit)
                        a.toView = false;
            for (View* v = hit; v; v = v->superview()) {
                for (const auto& r : v->gestureRecognizers()) {
                    // A recogniser that has finished takes no new touch until it is reset, which
                    // waits for the touches it already holds to end.
                    if (!r->isEnabled() || GestureRecognizer::isTerminal(r->state()))
                        continue;
                    if (auto d = r->m_delegate.lock(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *touch))
                        continue;
                    r->m_window = this;
                    r->m_touches.push_back(touch);
                    a.recognizers.push_back(r);
                    if (std::find(involved.begin(), involved.end(), r) == involved.end())
                        involved.push_back(r);
                }
            }
            // Must come before deliver, which looks each touch up here by its id.
            m_active.emplace(change.id, std::move(a));
            began.push_back(touch);
            continue;
        }
        auto it = m_active.find(change.id);
        // Touches turned away when they began have no entry, so the rest of their changes end
        // here.
        if (it == m_active.end())
            continue;
        Touch& t = *it->second.touch;
        t.m_previous = t.m_location;
        // A cancel keeps the last known place, since touchCancel sends an empty point.
        if (change.phase != TouchPhase::Cancelled)
            t.m_location = change.location;
        t.m_phase = change.phase;
        t.m_timestamp = now;
        for (auto& weak : it->second.recognizers)
            if (auto r = weak.lock(); r && std::find(involved.begin(), involved.end(), r) == involved.end())
                involved.push_back(r);
        if (change.phase == TouchPhase::Moved || change.phase == TouchPhase::Stationary)
            moved.push_back(it->second.touch);
        else if (change.phase == TouchPhase::Ended)
            ended.push_back(it->second.touch);
        else
            cancelled.push_back(it->second.touch);
    }

    // Handlers run only now, with every touch of the batch up to date, and in this order of phases
    // whatever the order of the changes.
    deliver(TouchPhase::Began, began);
    deliver(TouchPhase::Moved, moved);
    deliver(TouchPhase::Ended, ended);
    deliver(TouchPhase::Cancelled, cancelled);

    for (auto* list : { &ended, &cancelled }) {
        for (const auto& touch : *list) {
            // Only after delivery: recognizerDidRecognize finds a recogniser's touches through
            // m_touches, so they must still be there while handlers run.
            for (auto& r : involved)
                std::erase(r->m_touches, touch);
            // A cancelled touch leaves the last tap as it was. The work flag is carried along, so
            // when the first of three taps starts work, the third is marked as following it too.
            if (list == &ended) {
                m_lastTapTime = now;
                m_lastTapPoint = touch->m_location;
                m_lastTapCount = touch->m_tapCount;
                m_lastTapStartedWork = touch->m_startedWork || touch->m_followsWork;
            }
            m_active.erase(touch->m_id);
        }
    }
    // One that failed with two fingers down stays failed until both have gone.
    for (auto& r : involved)
        if (GestureRecognizer::isTerminal(r->state()) && r->m_touches.empty())
            r->reset();
}

void Window::deliver(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (touches.empty())
        return;
    // Recognisers first.
    std::vector<std::pair<std::shared_ptr<GestureRecognizer>, TouchList>> byRecognizer;
    for (const auto& touch : touches) {
        auto it = m_active.find(touch->m_id);
        if (it == m_active.end())
            continue;
        for (auto& weak : it->second.recognizers) {
            auto r = weak.lock();
            if (!r)
                continue;
            auto slot = std::find_if(byRecognizer.begin(), byRecognizer.end(), [&](auto& e) { return e.first == r; });
            if (slot == byRecognizer.end())
                byRecognizer.push_back({ r, { touch } });
            else
                slot->second.push_back(touch);
        }
    }
    for (auto& [r, list] : byRecognizer) {
        // Asked just before each call, because a recogniser earlier in the list may have changed
        // this one's state.
        if (GestureRecognizer::isTerminal(r->state()) || !r->isEnabled())
            continue;
        switch (phase) {
        case TouchPhase::Began: r->touchesBegan(list); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: r->touchesMoved(list); break;
        case TouchPhase::Ended: r->touchesEnded(list); break;
        case TouchPhase::Cancelled: r->touchesCancelled(list); break;
        }
    }
    // Then the views, unless a recogniser took the touch away.
    std::vector<std::pair<std::shared_ptr<View>, TouchList>> byView;
    // Looked up afresh, since the recognisers' handlers may have cleared toView or removed the
    // touch.
    for (const auto& touch : touches) {
        auto it = m_active.find(touch->m_id);
        if (it == m_active.end() || !it->second.toView)
            continue;
        auto view = touch->m_view.lock();
        if (!view)
            continue;
        auto slot = std::find_if(byView.begin(), byView.end(), [&](auto& e) { return e.first == view; });
        if (slot == byView.end())
            byView.push_back({ view, { touch } });
        else
            slot->second.push_back(touch);
    }
    for (auto& [view, list] : byView) {
        switch (phase) {
        case TouchPhase::Began: view->touchesBegan(list); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: view->touchesMoved(list); break;
        case TouchPhase::Ended: view->touchesEnded(list); break;
        case TouchPhase::Cancelled: view->touchesCancelled(list); break;
        }
    }
}

void Window::recognizerDidRecognize(GestureRecognizer& recognizer)
{
    for (auto& [id, a] : m_active) {
        if (std::find(recognizer.m_touches.begin(), recognizer.m_touches.end(), a.touch) == recognizer.m_touches.end())
            continue;
        for (auto& weak : a.recognizers) {
            auto other = weak.lock();
            // Only recognisers still undecided are failed; one that has already begun carries on.
            if (other && other.get() != &recognizer && other->state() == GestureRecognizer::State::Possible
                && recognizer.canPrevent(*other))
                other->setState(GestureRecognizer::State::Failed);
        }
        if (recognizer.cancelsTouchesInView() && a.toView) {
            // Cleared before the call, so the view is told of the cancel once and later changes
            // pass it by. The touch stays in m_active and its recognisers keep following it.
            a.toView = false;
            if (auto view = a.touch->m_view.lock()) {
                a.touch->m_phase = TouchPhase::Cancelled;
                view->touchesCancelled({ a.touch });
            }
        }
    }
}

void Window::cancelAllTouches()
{
    // Copied out first, because sendTouches erases from m_active.
    std::vector<TouchChange> changes;
    for (const auto& [id, a] : m_active)
        changes.push_back({ id, TouchPhase::Cancelled, a.touch->m_location });
    sendTouches(changes);
}

} // namespace tessaly
