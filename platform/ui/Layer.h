#pragma once

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Geometry.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class Image;

// The animated face of a view. Its model values are the view's own (position is the view's
// center, opacity its alpha); keyed animations change what is shown, not the model, and run on the
// main run loop's clock: a timer at each animation's start and end calls the delegate, so tests
// step them exactly with RunLoop::advance.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    struct State {
        Point position;
        Rect bounds;
        double opacity = 1;
        AffineTransform transform;
    };

    explicit Layer(View& owner)
        : m_owner(&owner)
    {
    }
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Seconds on the main run loop's monotonic clock: the time base of beginTime.
    static double currentTime();

    View& view() const { return *m_owner; }

    // Model values (the view's).
    double opacity() const { return m_owner->alpha(); }
    void setOpacity(double o) { m_owner->setAlpha(o); }
    Point position() const { return m_owner->center(); }
    void setPosition(Point p) { m_owner->setCenter(p); }

    // Adds a copy of the animation under `key`, replacing (and stopping, unfinished) an animation
    // of the same key. An empty key never replaces. Returns the copy that runs.
    std::shared_ptr<LayerAnimation> addAnimation(const LayerAnimation& animation, std::string key);
    void removeAnimation(std::string_view key);
    void removeAllAnimations();
    std::shared_ptr<const LayerAnimation> animationForKey(std::string_view key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !m_running.empty(); }
    // An animation not yet ended (one kept after its end shows a still picture).
    bool isAnimating() const;
    // Drops the animations of every layer without calling their completions, for whoever ends
    // the run loop they run on (the game root going away). A completion often holds its view,
    // whose layer holds the animation: with nothing left to end it, the three would keep each
    // other for ever.
    static void abandonAllAnimations();

    State modelState() const;
    // What is on screen now: the model with every applying animation laid over it in order.
    State presentationState() const;
    State presentationStateAt(double time) const;

    // A running view transition (flip or curl): the snapshot of the old content and its progress.
    struct TransitionFrame {
        ViewAnimationTransition kind;
        std::shared_ptr<Image> snapshot;
        double progress; // 0..1, shaped by the curve
    };
    std::optional<TransitionFrame> activeTransition() const;

private:
    friend class ViewAnimationContext;

    struct Running {
        std::uint64_t id = 0;
        std::string key;
        std::shared_ptr<LayerAnimation> animation;
        double start = 0;
        bool started = false;
        bool stopped = false;
        TimerRef startTimer;
        TimerRef endTimer;
        // For transitions: the old content.
        std::shared_ptr<Image> snapshot;
        ViewAnimationTransition transition = ViewAnimationTransition::None;
    };

    std::shared_ptr<LayerAnimation> add(const LayerAnimation& animation, std::string key,
        std::shared_ptr<Image> snapshot, ViewAnimationTransition transition);
    void fireStart(std::uint64_t id);
    void fireEnd(std::uint64_t id);
    void stop(Running running, bool finished);
    static void notifyStart(LayerAnimation& animation);
    static void notifyStop(LayerAnimation& animation, bool finished);

    View* m_owner;
    std::vector<Running> m_running;
    std::uint64_t m_nextId = 1;
    bool m_listedAsAnimated = false; // in the list abandonAllAnimations goes through
};

// Reads and writes one key path ("opacity", "position", "position.x", "position.y", "bounds",
// "bounds.size", "bounds.origin", "transform", "transform.rotation[.z]", "transform.scale[.x|.y]",
// "transform.translation.x|y") of a layer state. Unknown key paths read nothing.
std::optional<AnimValue> readKeyPath(const Layer::State& state, std::string_view keyPath);
bool writeKeyPath(Layer::State& state, std::string_view keyPath, const AnimValue& value);

} // namespace tessaly
