#pragma once

#include "ui/Geometry.h"

#include <memory>
#include <vector>

namespace tessaly {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. Locations are kept in the window's
// coordinates and converted on request.
class Touch {
public:
    int identifier() const { return m_id; }
    TouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    // The view the touch began in (null when it went away).
    View* view() const { return m_view.lock().get(); }
    Window* window() const { return m_window; }

    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInWindow() const { return m_location; }

private:
    friend class Window;
    int m_id = 0;
    TouchPhase m_phase = TouchPhase::Began;
    double m_timestamp = 0;
    int m_tapCount = 1;
    Point m_location;
    Point m_previous;
    std::weak_ptr<View> m_view;
    Window* m_window = nullptr;
};

using TouchList = std::vector<std::shared_ptr<Touch>>;

} // namespace tessaly
