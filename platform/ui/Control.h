#pragma once

#include "foundation/PendingWork.h"
#include "ui/View.h"

#include <functional>
#include <vector>

namespace tessaly {

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x0fff,
    ControlEventAllEvents = 0xffffffff,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

// A view that turns touches into events for its targets (the device's target-action pattern;
// here a target is a function that gets the sending control).
//
// A control's targets run as its PendingWork origin: a server call, a payment or a screen they
// start holds the control, which takes no touch and sends nothing until that work has ended.
// A later tap of a multi-tap whose earlier tap started work (Touch::followsWork) is lost on any
// control that starts work, the one now under the finger included (an answer faster than the
// finger may have rebuilt the row), so a double tap does one tap's work. Controls whose targets
// start no work are never held and answer every tap.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    // Returns an id for removeTarget.
    int addTarget(Action action, unsigned events);
    void removeTarget(int id);
    void removeAllTargets() { m_targets.clear(); }
    bool hasTargets(unsigned events) const;
    // Calls the targets of these events now, as a touch would (tests and code use it alike).
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return m_tracking; }
    // Held by work its targets started (see above): touches and sent actions are ignored.
    bool isHeldByWork() const;
    // Every claim of work this control's targets ever took (tests count what a tap started).
    int workClaimed() const { return m_work.claimsTaken(); }

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

protected:
    // The look follows the state; controls refresh their parts here.
    virtual void stateDidChange()
    {
        setNeedsLayout();
        invalidateContent();
    }
    // Touch-up inside also counts this far outside the bounds, as on the device.
    bool isTouchInside(const Touch& touch) const;

private:
    struct Target {
        int id;
        unsigned events;
        Action action;
    };
    std::vector<Target> m_targets;
    int m_nextId = 1;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_wasInside = false;
    // The touch tracked is a later tap of a multi-tap that started work.
    bool m_trackedFollowsWork = false;
    // A tap's targets ran and started no work.
    bool m_answeredWithoutWork = false;
    PendingWork::Origin m_work;
};

} // namespace tessaly
