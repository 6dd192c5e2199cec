#pragma once

#include "ui/Geometry.h"
#include "ui/Path.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessaly {

// A value an animation moves between: a number (opacity, position.y, transform.rotation), a point
// (position), a size, a rectangle (bounds) or a whole transform.
using AnimValue = std::variant<double, Point, Size, Rect, AffineTransform>;

AnimValue interpolate(const AnimValue& from, const AnimValue& to, double t);
AnimValue addValues(const AnimValue& a, const AnimValue& b); // for "by" animations
AnimValue subtractValues(const AnimValue& a, const AnimValue& b);

// A cubic timing curve from (0,0) to (1,1), as the device's media timing functions.
struct TimingFunction {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static TimingFunction linear() { return { 0, 0, 1, 1 }; }
    static TimingFunction easeIn() { return { 0.42, 0, 1, 1 }; }
    static TimingFunction easeOut() { return { 0, 0, 0.58, 1 }; }
    static TimingFunction easeInEaseOut() { return { 0.42, 0, 0.58, 1 }; }
    static TimingFunction defaultCurve() { return { 0.25, 0.1, 0.25, 1 }; }

    double evaluate(double progress) const;
    bool operator==(const TimingFunction&) const = default;
};

enum class FillMode { Removed, Forwards, Backwards, Both };

class LayerAnimation;

// Told when a layer animation starts and stops; held weakly by the animation.
class LayerAnimationDelegate {
public:
    virtual ~LayerAnimationDelegate() = default;
    virtual void animationDidStart(LayerAnimation&) { }
    virtual void animationDidStop(LayerAnimation&, bool finished) { }
};

// A keyed animation of one property of a view's layer. Times are seconds on the main run loop's
// clock (Layer::currentTime()); the layer copies an animation when it is added.
class LayerAnimation {
public:
    static constexpr double infinity = std::numeric_limits<double>::infinity();

    virtual ~LayerAnimation() = default;
    virtual std::shared_ptr<LayerAnimation> clone() const = 0;

    std::string keyPath;
    double duration = 0; // 0: the default 0.25 s
    double beginTime = 0; // absolute; 0: when added
    double repeatCount = 0; // 0: once; infinity: forever; fractions end part-way
    bool autoreverses = false;
    FillMode fillMode = FillMode::Removed;
    bool removedOnCompletion = true;
    TimingFunction timingFunction = TimingFunction::linear();
    std::weak_ptr<LayerAnimationDelegate> delegate;
    // For code that has no delegate object (the toolkit's own view animations among them).
    std::function<void(LayerAnimation&)> onStart;
    std::function<void(LayerAnimation&, bool finished)> onStop;
    // Free for the owner's bookkeeping (the device's key-value storage on animations).
    std::string name;

    double effectiveDuration() const { return duration > 0 ? duration : 0.25; }
    // Length of one run with its reverse and all its repeats.
    double activeDuration() const;
    // The curve-shaped progress (0..1) at `local` seconds after the start, or nothing when the
    // animation does not apply then (before its start or after its end without fill).
    std::optional<double> progressAt(double local) const;
    // The animated value at `progress`; `current` is the value shown without this animation.
    virtual std::optional<AnimValue> valueAt(double progress, const AnimValue& current) const = 0;
};

// From, to and by values, interpolated.
class BasicAnimation : public LayerAnimation {
public:
    static std::shared_ptr<BasicAnimation> withKeyPath(std::string keyPath);
    std::shared_ptr<LayerAnimation> clone() const override { return std::make_shared<BasicAnimation>(*this); }
    std::optional<AnimValue> valueAt(double progress, const AnimValue& current) const override;

    std::optional<AnimValue> fromValue;
    std::optional<AnimValue> toValue;
    std::optional<AnimValue> byValue;
};

// A path (points move along it at even speed) or a list of values with optional key times.
class KeyframeAnimation : public LayerAnimation {
public:
    static std::shared_ptr<KeyframeAnimation> withKeyPath(std::string keyPath);
    std::shared_ptr<LayerAnimation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }
    std::optional<AnimValue> valueAt(double progress, const AnimValue& current) const override;

    std::optional<Path> path;
    std::vector<AnimValue> values;
    std::vector<double> keyTimes; // same length as values, 0..1 ascending; empty: evenly spaced
};

} // namespace tessaly
