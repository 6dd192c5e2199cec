#pragma once

#include "foundation/RunLoop.h"
#include "ui/Geometry.h"
#include "window/WindowDriver.h"

namespace tessaly {

class Window;

// Turns mouse and keyboard input into touches and typing: the left button is one finger; a drag
// with control held is a pinch about the press point (the second finger mirrors the first); each
// wheel notch spreads or closes a two-finger pinch by 10 %, which ends when the wheel rests for
// a quarter second. Typed text goes to the text field being edited.
class MouseTouchMapper {
public:
    explicit MouseTouchMapper(Window& window)
        : m_window(window)
    {
    }
    ~MouseTouchMapper();

    void handle(const InputEvent& event);

    static constexpr int mouseTouch = 1;
    static constexpr int pinchTouchA = 2;
    static constexpr int pinchTouchB = 3;
    static constexpr double pinchStartSpread = 100;
    static constexpr double wheelStep = 1.1;
    static constexpr double wheelIdle = 0.25;

private:
    void endWheelPinch();

    Window& m_window;
    bool m_mouseDown = false;
    bool m_ctrlPinch = false;
    Point m_pressPoint;
    bool m_wheelPinch = false;
    Point m_wheelCenter;
    double m_wheelSpread = pinchStartSpread;
    TimerRef m_wheelTimer;
};

} // namespace tessaly
