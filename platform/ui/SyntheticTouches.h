#pragma once

#include "ui/Geometry.h"

namespace tessaly {

class View;
class Window;

// Finger gestures made of touch events for tests and tools. Between events the main run loop
// advances by the given time (on a manual clock this moves time and fires timers, so long presses
// and double taps behave as they would by hand).
class SyntheticTouches {
public:
    explicit SyntheticTouches(Window& window)
        : m_window(window)
    {
    }

    // `apart`: seconds from one tap's touch-down to the next's (a finger's double tap is 0.08 to
    // 0.15); each touch is held half of that, at most 0.05 s.
    void tap(Point p, int taps = 1, double apart = 0.15);
    // A tap on the centre of the view (in window coordinates, through every transform).
    void tapView(View& view);
    void drag(Point from, Point to, int steps = 6, double seconds = 0.3);
    // Two fingers on a horizontal line through `center`, moving from one spread to another.
    void pinch(Point center, double startSpread, double endSpread, int steps = 6, double seconds = 0.3);
    void longPress(Point p, double seconds = 0.6);

private:
    static void wait(double seconds);
    int nextId() { return ++m_lastId; }

    Window& m_window;
    int m_lastId = 100;
};

} // namespace tessaly
