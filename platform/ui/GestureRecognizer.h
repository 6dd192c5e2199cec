#pragma once

#include "foundation/RunLoop.h"
#include "ui/Geometry.h"
#include "ui/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

class GestureRecognizer;
class View;
class Window;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&)
    {
        return false;
    }
};

// Watches the touches that land in its view (or the view's subviews) and reports a gesture to its
// actions. Discrete gestures (tap) go from possible to ended; continuous ones (pan, pinch, long
// press) through began and changed to ended. Once one recognises, the others that share its
// touches fail unless a delegate lets them run together, and (by default) the touched view gets
// touchesCancelled.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = State::Ended;
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addTarget(Action action);
    State state() const { return m_state; }
    View* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    // Disabling a recognizer in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool on) { m_cancelsTouchesInView = on; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The centroid of the current touches (or of the last ones) in `view`'s coordinates.
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return m_touches.size(); }
    Point locationOfTouch(std::size_t index, const View* view) const;

protected:
    virtual void touchesBegan(const TouchList& touches) { }
    virtual void touchesMoved(const TouchList& touches) { }
    virtual void touchesEnded(const TouchList& touches) { }
    virtual void touchesCancelled(const TouchList& touches);
    // Back to possible for the next gesture; subclasses clear their own state and call this.
    virtual void reset();

    void setState(State state);
    const TouchList& touches() const { return m_touches; }
    // Centroid of the current touches, in window coordinates.
    Point centroid() const;
    static double now();
    static bool isTerminal(State s) { return s == State::Ended || s == State::Cancelled || s == State::Failed; }

private:
    friend class View;
    friend class Window;

    bool canPrevent(GestureRecognizer& other);

    View* m_view = nullptr;
    Window* m_window = nullptr;
    State m_state = State::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::vector<Action> m_actions;
    TouchList m_touches;
    Point m_lastCentroid;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    int m_taps = 0;
    int m_maxTouches = 0;
    Point m_firstDown;
    std::vector<std::pair<int, Point>> m_downs;
    TimerRef m_timeout;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 1000;

    // The movement since the gesture started (or since setTranslation), in `view`'s coordinates.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second of the last movement, in `view`'s coordinates.
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    Point m_start; // window coordinates
    Point m_last;
    double m_lastTime = 0;
    Point m_velocity; // window coordinates per second
};

class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    double scale() const { return m_scale; }
    // Rebases the gesture: later movement scales relative to this value.
    void setScale(double scale);
    double velocity() const { return m_velocity; }

protected:
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    double spread() const;
    double m_startSpread = 0;
    double m_base = 1;
    double m_scale = 1;
    double m_velocity = 0;
    double m_lastTime = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    int numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    Point m_start;
    TimerRef m_timer;
};

} // namespace tessaly
