#include "ui/Control.h"

#include "foundation/RunLoop.h"

#include <algorithm>

namespace tessaly {

namespace {

constexpr double kTrackingSlop = 70;

} // namespace

int Control::addTarget(Action action, unsigned events)
{
    int id = m_nextId++;
    m_targets.push_back({ id, events, std::move(action) });
    return id;
}

void Control::removeTarget(int id)
{
    std::erase_if(m_targets, [id](const Target& t) { return t.id == id; });
}

bool Control::hasTargets(unsigned events) const
{
    return std::any_of(m_targets.begin(), m_targets.end(), [events](const Target& t) { return t.events & events; });
}

namespace {

// Where on the screen a tap started work, and until when that spot stays quiet. The quiet holds
// the spot, not the control: an answer that rebuilds a list (the store's exchange rows) puts a
// new control where the finger's second tap lands.
struct QuietSpot {
    Rect onScreen;
    double until;
};

std::vector<QuietSpot>& quietSpots()
{
    static std::vector<QuietSpot> spots;
    return spots;
}

} // namespace

bool Control::isHeldByWork() const
{
    if (m_work.isBusy())
        return true;
    auto& spots = quietSpots();
    const double now = RunLoop::main().time();
    // A spot further off than a quiet lasts was made on another clock (a test's new manual one).
    std::erase_if(
        spots, [now](const QuietSpot& spot) { return spot.until <= now || spot.until - now > kSecondTapQuiet; });
    if (spots.empty())
        return false;
    const Rect here = convertRectTo(bounds(), nullptr);
    return std::any_of(
        spots.begin(), spots.end(), [&here](const QuietSpot& spot) { return here.contains(spot.onScreen.center()); });
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // What ends a tap, a switch's turn or a field's Return is what starts work: not again while
    // the last one's work is under way.
    constexpr unsigned kStartsWork
        = ControlEventTouchUpInside | ControlEventValueChanged | ControlEventEditingDidEndOnExit;
    if ((events & kStartsWork) && isHeldByWork())
        return;
    // Targets may close the screen that holds this control.
    auto keep = weak_from_this().lock();
    auto targets = m_targets;
    const int claimedBefore = m_work.claimsTaken();
    {
        PendingWork::Scope scope(m_work);
        for (auto& t : targets)
            if ((t.events & events) && t.action)
                t.action(*this);
    }
    if (m_work.claimsTaken() != claimedBefore)
        quietSpots().push_back({ convertRectTo(bounds(), nullptr), RunLoop::main().time() + kSecondTapQuiet });
}

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

unsigned Control::state() const
{
    unsigned s = ControlStateNormal;
    if (m_highlighted)
        s |= ControlStateHighlighted;
    if (!m_enabled)
        s |= ControlStateDisabled;
    if (m_selected)
        s |= ControlStateSelected;
    return s;
}

bool Control::isTouchInside(const Touch& touch) const
{
    return bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(touch.locationInView(this));
}

void Control::touchesBegan(const TouchList& touches)
{
    // A held control takes the touch and does nothing with it: it reaches nothing beneath either.
    if (!m_enabled || touches.empty() || isHeldByWork())
        return;
    m_tracking = true;
    m_wasInside = true;
    setHighlighted(true);
    sendActionsForControlEvents(
        touches.front()->tapCount() > 1 ? ControlEventTouchDown | ControlEventTouchDownRepeat : ControlEventTouchDown);
}

void Control::touchesMoved(const TouchList& touches)
{
    if (!m_tracking || touches.empty())
        return;
    bool inside = isTouchInside(*touches.front());
    setHighlighted(inside);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    if (inside != m_wasInside)
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    m_wasInside = inside;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchList& touches)
{
    if (!m_tracking || touches.empty())
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(
        isTouchInside(*touches.front()) ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchList&)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace tessaly
