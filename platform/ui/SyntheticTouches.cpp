/*
 * Plays finger gestures by sending touch events to a window and advancing the main run loop
 * between them. Each finger gets a new id, kept from its touch-down to its lift. Drags and pinches
 * wait before each move, and the lift follows the last move at once.
 */
#include "ui/SyntheticTouches.h"

#include "foundation/RunLoop.h"
#include "ui/Window.h"

#include <algorithm>

namespace tessaly {

void SyntheticTouches::wait(double seconds)
{
    RunLoop::main().advance(seconds);
}

void SyntheticTouches::tap(Point p, int taps, double apart)
{
    // With taps 0.15 apart each is held 0.05 and followed by a wait of 0.10; at 0.08 both are
    // 0.04.
    const double held = std::min(0.05, apart / 2);
    for (int i = 0; i < taps; ++i) {
        int id = nextId();
        m_window.touchDown(id, p);
        wait(held);
        m_window.touchUp(id, p);
        if (i + 1 < taps)
            wait(apart - held);
    }
}

void SyntheticTouches::tapView(View& view)
{
    // Pending layout could still move the view, so it runs before the point is taken.
    view.rootView()->layoutIfNeeded();
    Rect b = view.bounds();
    tap(view.convertPointTo(b.center(), nullptr));
}

void SyntheticTouches::drag(Point from, Point to, int steps, double seconds)
{
    // The count is a divisor below.
    if (steps < 1)
        steps = 1;
    int id = nextId();
    m_window.touchDown(id, from);
    for (int i = 1; i <= steps; ++i) {
        wait(seconds / steps);
        double t = static_cast<double>(i) / steps;
        m_window.touchMove(id, from + (to - from) * t);
    }
    m_window.touchUp(id, to);
}

void SyntheticTouches::pinch(Point center, double startSpread, double endSpread, int steps, double seconds)
{
    if (steps < 1)
        steps = 1;
    int a = nextId(), b = nextId();
    auto at = [&](double spread) {
        return std::pair { Point { center.x - spread / 2, center.y }, Point { center.x + spread / 2, center.y } };
    };
    auto [a0, b0] = at(startSpread);
    // Both fingers go in one call, so that they land, move and lift together.
    m_window.sendTouches({ { a, TouchPhase::Began, a0 }, { b, TouchPhase::Began, b0 } });
    Point lastA = a0, lastB = b0;
    for (int i = 1; i <= steps; ++i) {
        wait(seconds / steps);
        auto [pa, pb] = at(startSpread + (endSpread - startSpread) * i / steps);
        m_window.sendTouches({ { a, TouchPhase::Moved, pa }, { b, TouchPhase::Moved, pb } });
        lastA = pa;
        lastB = pb;
    }
    m_window.sendTouches({ { a, TouchPhase::Ended, lastA }, { b, TouchPhase::Ended, lastB } });
}

void SyntheticTouches::longPress(Point p, double seconds)
{
    int id = nextId();
    m_window.touchDown(id, p);
    wait(seconds);
    m_window.touchUp(id, p);
}

} // namespace tessaly
