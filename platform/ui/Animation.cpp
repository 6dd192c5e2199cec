/*
 * Works out what a layer animation shows at a given moment. progressAt turns the seconds since the
 * start into a progress, taking in repeats, reversal, fill and the timing curve, and valueAt turns
 * that progress into a value, mostly through interpolate. Nothing is stored between calls, so a
 * result depends only on the animation's fields and the arguments. An empty result means the
 * animation has nothing to contribute.
 */
#include "ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaly {

namespace {

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Turns take the shorter way round, as a transform animation on the device does.
double lerpAngle(double a, double b, double t)
{
    // The remainder lies between -pi and pi. From 170 to -170 degrees the plain difference is
    // -340, which becomes +20. Only whole transforms come here: a rotation given as a number uses
    // lerp, so 0 to 2 pi stays a full turn.
    double delta = std::remainder(b - a, 2 * std::numbers::pi);
    return a + delta * t;
}

} // namespace

AnimValue interpolate(const AnimValue& from, const AnimValue& to, double t)
{
    // Values of different kinds cannot be blended: the first holds until t reaches 1, then the
    // second takes over. The check also keeps std::get below from throwing.
    if (from.index() != to.index())
        return t < 1 ? from : to;
    return std::visit(
        [&](const auto& a) -> AnimValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>)
                return lerp(a, b, t);
            else if constexpr (std::is_same_v<T, Point>)
                return Point { lerp(a.x, b.x, t), lerp(a.y, b.y, t) };
            else if constexpr (std::is_same_v<T, Size>)
                return Size { lerp(a.width, b.width, t), lerp(a.height, b.height, t) };
            else if constexpr (std::is_same_v<T, Rect>)
                return Rect { lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
                    lerp(a.height(), b.height(), t) };
            else {
                // The ends are returned untouched, because rebuilding a transform from scale,
                // rotation and translation need not give back the same matrix.
                if (t <= 0)
                    return a;
                if (t >= 1)
                    return b;
                return AffineTransform::compose(lerp(a.scaleX(), b.scaleX(), t), lerp(a.scaleY(), b.scaleY(), t),
                    lerpAngle(a.rotationAngle(), b.rotationAngle(), t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t));
            }
        },
        from);
}

// Transforms are joined by concatenation, not entry by entry. When the kinds differ, a comes back
// unchanged.
AnimValue addValues(const AnimValue& a, const AnimValue& b)
{
    if (a.index() != b.index())
        return a;
    return std::visit(
        [&](const auto& x) -> AnimValue {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, double>)
                return x + y;
            else if constexpr (std::is_same_v<T, Point>)
                return x + y;
            else if constexpr (std::is_same_v<T, Size>)
                return Size { x.width + y.width, x.height + y.height };
            else if constexpr (std::is_same_v<T, Rect>)
                return Rect { x.x() + y.x(), x.y() + y.y(), x.width() + y.width(), x.height() + y.height() };
            else
                return AffineTransform::concat(x, y);
        },
        a);
}

// Undoes addValues: for transforms it concatenates the inverse of b, so adding b again yields a,
// provided b can be inverted.
AnimValue subtractValues(const AnimValue& a, const AnimValue& b)
{
    if (a.index() != b.index())
        return a;
    return std::visit(
        [&](const auto& x) -> AnimValue {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, double>)
                return x - y;
            else if constexpr (std::is_same_v<T, Point>)
                return x - y;
            else if constexpr (std::is_same_v<T, Size>)
                return Size { x.width - y.width, x.height - y.height };
            else if constexpr (std::is_same_v<T, Rect>)
                return Rect { x.x() - y.x(), x.y() - y.y(), x.width() - y.width(), x.height() - y.height() };
            else
                return AffineTransform::concat(x, y.inverted());
        },
        a);
}

double TimingFunction::evaluate(double p) const
{
    if (p <= 0)
        return 0;
    if (p >= 1)
        return 1;
    // Both control points lie on the diagonal, so the curve is a straight line and needs no
    // search.
    if (x1 == y1 && x2 == y2)
        return p;
    auto bez = [](double a, double b, double t) {
        double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // x(t) is monotonic on [0, 1]: bisection finds t for x = p.
    double lo = 0, hi = 1, t = p;
    // Sixty halvings bring the interval down to 2^-60, about as fine as a double can use here. For
    // easeIn, p = 0.6575 finds t = 0.5, where y is 0.375 + 0.125 = 0.5.
    for (int i = 0; i < 60; ++i) {
        t = (lo + hi) / 2;
        if (bez(x1, x2, t) < p)
            lo = t;
        else
            hi = t;
    }
    return bez(y1, y2, t);
}

double LayerAnimation::activeDuration() const
{
    double cycle = effectiveDuration() * (autoreverses ? 2 : 1);
    // Zero and negative counts mean one run. With a duration of 2, autoreverses and a count of
    // 1.5, the cycle is 4 and the active time 6.
    double count = repeatCount > 0 ? repeatCount : 1;
    if (std::isinf(count))
        return infinity;
    return cycle * count;
}

std::optional<double> LayerAnimation::progressAt(double local) const
{
    double d = effectiveDuration();
    double active = activeDuration();
    auto shape = [&](double cycleTime) {
        double p;
        // The way back runs the same progress downwards: with d = 2, cycle time 3 gives 1 - 1/2 =
        // 0.5. The curve is applied afterwards, so the return retraces the outward motion.
        if (autoreverses && cycleTime > d)
            p = 1 - (cycleTime - d) / d;
        else
            p = cycleTime / d;
        return timingFunction.evaluate(std::clamp(p, 0.0, 1.0));
    };
    if (local < 0) {
        if (fillMode == FillMode::Backwards || fillMode == FillMode::Both)
            return shape(0);
        return std::nullopt;
    }
    if (local >= active) {
        if (fillMode != FillMode::Forwards && fillMode != FillMode::Both)
            return std::nullopt;
        double cycle = d * (autoreverses ? 2 : 1);
        // A remainder of 0 means the run ended on a whole cycle, and shape(0) would wrongly show
        // its start. Passing the full cycle gives progress 1, or 0 with autoreverses. A count of
        // 2.5 with d = 1 leaves 0.5, so the value freezes half-way.
        double end = std::fmod(active, cycle);
        return shape(end == 0 ? cycle : end);
    }
    double cycle = d * (autoreverses ? 2 : 1);
    return shape(std::fmod(local, cycle));
}

std::shared_ptr<BasicAnimation> BasicAnimation::withKeyPath(std::string keyPath)
{
    auto a = std::make_shared<BasicAnimation>();
    a->keyPath = std::move(keyPath);
    return a;
}

std::optional<AnimValue> BasicAnimation::valueAt(double t, const AnimValue& current) const
{
    AnimValue from = current, to = current;
    // The order of the tests sets the precedence: with all three values given, byValue is ignored.
    // An end that is not given falls back to the current value, so fromValue alone runs towards
    // what is shown without the animation.
    if (fromValue && toValue) {
        from = *fromValue;
        to = *toValue;
    } else if (fromValue && byValue) {
        from = *fromValue;
        to = addValues(*fromValue, *byValue);
    } else if (byValue && toValue) {
        from = subtractValues(*toValue, *byValue);
        to = *toValue;
    } else if (fromValue) {
        from = *fromValue;
    } else if (toValue) {
        to = *toValue;
    } else if (byValue) {
        to = addValues(current, *byValue);
    }
    if (from.index() != current.index() || to.index() != current.index())
        return std::nullopt; // a value of the wrong kind for the key path
    return interpolate(from, to, t);
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::withKeyPath(std::string keyPath)
{
    auto a = std::make_shared<KeyframeAnimation>();
    a->keyPath = std::move(keyPath);
    return a;
}

std::optional<AnimValue> KeyframeAnimation::valueAt(double t, const AnimValue& current) const
{
    // A non-empty path wins over values and key times, and suits only properties that are points.
    if (path && !path->isEmpty()) {
        Point p = path->pointAtFraction(t);
        if (std::holds_alternative<Point>(current))
            return p;
        return std::nullopt;
    }
    if (values.empty())
        return std::nullopt;
    // Handled apart because even spacing divides by n - 1.
    if (values.size() == 1)
        return values.front();
    std::size_t n = values.size();
    auto timeOf = [&](std::size_t i) {
        // Key times count only when there is one per value; otherwise three values fall at 0, 0.5
        // and 1.
        if (keyTimes.size() == n)
            return keyTimes[i];
        return static_cast<double>(i) / static_cast<double>(n - 1);
    };
    if (t <= timeOf(0))
        return values.front();
    for (std::size_t i = 1; i < n; ++i) {
        double t0 = timeOf(i - 1), t1 = timeOf(i);
        if (t <= t1) {
            // With key times 0, 0.2 and 1, t = 0.6 falls in the second segment at (0.6 - 0.2) /
            // 0.8 = 0.5. Two equal key times make a jump: the earlier value shows at that time,
            // and the later one starts the next segment.
            double local = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
            return interpolate(values[i - 1], values[i], local);
        }
    }
    return values.back();
}

} // namespace tessaly
