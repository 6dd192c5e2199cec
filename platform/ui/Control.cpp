#include "ui/Control.h"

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

bool Control::isHeldByWork() const
{
    return m_work.isBusy();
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
    PendingWork::Scope scope(m_work);
    for (auto& t : targets)
        if ((t.events & events) && t.action)
            t.action(*this);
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
    m_trackedFollowsWork = touches.front()->followsWork();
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
    Touch& touch = *touches.front();
    if (!isTouchInside(touch)) {
        sendActionsForControlEvents(ControlEventTouchUpOutside);
        return;
    }
    // A later tap of a double tap whose first tap started work is the same tap to the player: a
    // control that starts work (or may: one never tapped yet, the row a reloaded table put under
    // the finger) lets it pass. One that has only ever answered without work keeps every tap.
    const bool startsNoWork = m_answeredWithoutWork && !m_work.hasClaimed();
    if (m_trackedFollowsWork && !startsNoWork)
        return;
    const int claimedBefore = m_work.claimsTaken();
    sendActionsForControlEvents(ControlEventTouchUpInside);
    if (m_work.claimsTaken() != claimedBefore)
        touch.m_startedWork = true;
    else if (hasTargets(ControlEventTouchUpInside))
        m_answeredWithoutWork = true;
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
