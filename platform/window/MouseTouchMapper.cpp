/*
 * Translates input events into touches on the window or edits in the current text field. A mouse
 * press picks one finger or a pinch and that choice holds until release, so letting go of control
 * in mid-drag changes nothing. A wheel pinch has no release event, so each notch restarts a
 * one-shot timer, and its firing lifts the two fingers.
 */
#include "window/MouseTouchMapper.h"

#include "ui/TextField.h"
#include "ui/Window.h"

#include <cmath>

namespace tessaly {

MouseTouchMapper::~MouseTouchMapper()
{
    // The pending callback captures this, so it must not fire once the mapper is gone.
    if (m_wheelTimer)
        m_wheelTimer->invalidate();
}

void MouseTouchMapper::handle(const InputEvent& e)
{
    using K = InputEvent::Kind;
    switch (e.kind) {
    case K::MouseDown:
        if (m_mouseDown)
            return;
        m_mouseDown = true;
        m_pressPoint = e.position;
        m_ctrlPinch = e.ctrl;
        if (m_ctrlPinch) {
            Point half { pinchStartSpread / 2, 0 };
            m_window.sendTouches({ { pinchTouchA, TouchPhase::Began, e.position + half },
                { pinchTouchB, TouchPhase::Began, e.position - half } });
        } else {
            m_window.touchDown(mouseTouch, e.position);
        }
        break;
    case K::MouseMove:
        if (!m_mouseDown)
            return;
        if (m_ctrlPinch) {
            // Half the starting gap plus the drag, mirrored about the press point: a press at
            // (200, 100) dragged to (230, 100) gives (80, 0), so the fingers sit at (280, 100) and
            // (120, 100).
            Point half = Point { pinchStartSpread / 2, 0 } + (e.position - m_pressPoint);
            m_window.sendTouches({ { pinchTouchA, TouchPhase::Moved, m_pressPoint + half },
                { pinchTouchB, TouchPhase::Moved, m_pressPoint - half } });
        } else {
            m_window.touchMove(mouseTouch, e.position);
        }
        break;
    case K::MouseUp:
        if (!m_mouseDown)
            return;
        m_mouseDown = false;
        if (m_ctrlPinch) {
            Point half = Point { pinchStartSpread / 2, 0 } + (e.position - m_pressPoint);
            m_window.sendTouches({ { pinchTouchA, TouchPhase::Ended, m_pressPoint + half },
                { pinchTouchB, TouchPhase::Ended, m_pressPoint - half } });
        } else {
            m_window.touchUp(mouseTouch, e.position);
        }
        m_ctrlPinch = false;
        break;
    case K::Wheel: {
        // The wheel is ignored during a press, since a control-drag uses the same two touch ids.
        if (e.wheel == 0 || m_mouseDown)
            return;
        if (!m_wheelPinch) {
            m_wheelPinch = true;
            m_wheelCenter = e.position;
            m_wheelSpread = pinchStartSpread;
            Point half { m_wheelSpread / 2, 0 };
            m_window.sendTouches({ { pinchTouchA, TouchPhase::Began, m_wheelCenter + half },
                { pinchTouchB, TouchPhase::Began, m_wheelCenter - half } });
        }
        // Scaling by a power lets notches cancel out: from 100, two forward give 121 and one back
        // gives 110. Fractions of a notch work too.
        m_wheelSpread *= std::pow(wheelStep, e.wheel);
        Point half { m_wheelSpread / 2, 0 };
        m_window.sendTouches({ { pinchTouchA, TouchPhase::Moved, m_wheelCenter + half },
            { pinchTouchB, TouchPhase::Moved, m_wheelCenter - half } });
        if (m_wheelTimer)
            m_wheelTimer->invalidate();
        m_wheelTimer = RunLoop::main().performAfterDelay(wheelIdle, [this] { endWheelPinch(); });
        break;
    }
    case K::Text:
        if (TextField* field = TextField::currentEditor())
            field->insertText(e.text);
        break;
    case K::Backspace:
        if (TextField* field = TextField::currentEditor())
            field->deleteBackward();
        break;
    case K::Return:
        if (TextField* field = TextField::currentEditor())
            field->returnKey();
        break;
    default: break;
    }
}

void MouseTouchMapper::endWheelPinch()
{
    if (!m_wheelPinch)
        return;
    m_wheelPinch = false;
    // The fingers lift where the last move left them, so ending adds no movement.
    Point half { m_wheelSpread / 2, 0 };
    m_window.sendTouches({ { pinchTouchA, TouchPhase::Ended, m_wheelCenter + half },
        { pinchTouchB, TouchPhase::Ended, m_wheelCenter - half } });
}

} // namespace tessaly
