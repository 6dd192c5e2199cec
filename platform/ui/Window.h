#pragma once

#include "ui/Screen.h"
#include "ui/View.h"

#include <map>
#include <memory>
#include <vector>

namespace tessaly {

class GestureRecognizer;
class ViewController;

// The root of the view tree on screen, and where touches enter it. Each sendTouches call is one
// event: touches are hit-tested when they begin, handed to the gesture recognisers of the touched
// view and its ancestors first and then to the view, and followed to the same view until they end.
class Window : public View {
public:
    struct TouchChange {
        int id = 0;
        TouchPhase phase = TouchPhase::Began;
        Point location; // window coordinates
    };

    // A touch that begins this soon (seconds, on the game's clock) after the last tap's lift-off
    // and this near it (points) is that tap's next: its tap count is one more.
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr double kMultiTapSlop = 45;

    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static Window* keyWindow();

    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    // Puts the controller's view in the window, sized to it, with the appearance calls.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    void sendTouches(const std::vector<TouchChange>& changes);
    void touchDown(int id, Point p) { sendTouches({ { id, TouchPhase::Began, p } }); }
    void touchMove(int id, Point p) { sendTouches({ { id, TouchPhase::Moved, p } }); }
    void touchUp(int id, Point p) { sendTouches({ { id, TouchPhase::Ended, p } }); }
    void touchCancel(int id) { sendTouches({ { id, TouchPhase::Cancelled, {} } }); }
    // Cancels every touch in progress (the application resigning active does this).
    void cancelAllTouches();
    std::size_t activeTouchCount() const { return m_active.size(); }

private:
    friend class GestureRecognizer;

    struct Active {
        std::shared_ptr<Touch> touch;
        std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
        bool toView = true;
    };

    void recognizerDidRecognize(GestureRecognizer& recognizer);
    void deliver(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& touches);

    std::map<int, Active> m_active;
    std::shared_ptr<ViewController> m_rootViewController;
    double m_lastTapTime = -1;
    Point m_lastTapPoint;
    int m_lastTapCount = 0;
    // Whether a tap of the multi-tap the last tap belongs to started work.
    bool m_lastTapStartedWork = false;
};

} // namespace tessaly
