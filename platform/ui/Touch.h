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
    // 1 for a first tap; 2, 3, ... for a tap that came within the double-tap interval of the last
    // one's lift-off (on the game's clock) and near it.
    int tapCount() const { return m_tapCount; }
    // A later tap of a multi-tap an earlier tap of which started work (PendingWork): the player
    // meant one tap, so no control that starts work acts on it, whichever control it landed on.
    bool followsWork() const { return m_followsWork; }
    // The view the touch began in (null when it went away).
    View* view() const { return m_view.lock().get(); }
    Window* window() const { return m_window; }

    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInWindow() const { return m_location; }

private:
    friend class Window;
    friend class Control;
    int m_id = 0;
    TouchPhase m_phase = TouchPhase::Began;
    double m_timestamp = 0;
    int m_tapCount = 1;
    bool m_followsWork = false;
    // Set by the control whose targets this tap's end made start work.
    bool m_startedWork = false;
    Point m_location;
    Point m_previous;
    std::weak_ptr<View> m_view;
    Window* m_window = nullptr;
};

using TouchList = std::vector<std::shared_ptr<Touch>>;

} // namespace tessaly
