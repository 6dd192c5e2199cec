/*
 * Runs animations over an owner view's properties without changing the view's own values. add()
 * clones an animation into the running list and sets run loop timers that later find the entry by
 * id, to deliver callbacks and clean up. What is seen at a moment is computed on demand:
 * presentationStateAt() copies the model values and lays each animation's value over them through
 * readKeyPath() and writeKeyPath(). View transitions share the list but are reported by
 * activeTransition(). Callbacks may change the list or let go of the view, so an entry's data is
 * taken out before they are called. A layer must be owned by a shared_ptr.
 */
#include "ui/Layer.h"

#include "ui/Image.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// Every layer that has had an animation, for abandonAllAnimations; the ones gone are swept out
// as the list grows.
std::vector<std::weak_ptr<Layer>>& animatedLayers()
{
    static std::vector<std::weak_ptr<Layer>> layers;
    return layers;
}

} // namespace

double Layer::currentTime()
{
    return RunLoop::main().time();
}

bool Layer::isAnimating() const
{
    // An entry that ended but was not removed stays in the list marked stopped, and does not count
    // as animating.
    return std::any_of(m_running.begin(), m_running.end(), [](const Running& r) { return !r.stopped; });
}

Layer::~Layer()
{
    // The timers hold the layer only weakly, so cancelling just spares them a pointless wait. No
    // stop callback is sent from here.
    for (auto& r : m_running) {
        if (r.startTimer)
            r.startTimer->invalidate();
        if (r.endTimer)
            r.endTimer->invalidate();
    }
}

std::shared_ptr<LayerAnimation> Layer::addAnimation(const LayerAnimation& animation, std::string key)
{
    return add(animation, std::move(key), nullptr, ViewAnimationTransition::None);
}

std::shared_ptr<LayerAnimation> Layer::add(const LayerAnimation& animation, std::string key,
    std::shared_ptr<Image> snapshot, ViewAnimationTransition transition)
{
    // A keyed animation replaces the one under its key, whose stop callback runs with finished
    // false before the new one is listed. Unnamed animations run side by side.
    if (!key.empty())
        removeAnimation(key);
    double now = currentTime();
    Running r;
    r.id = m_nextId++;
    r.key = std::move(key);
    // The clone is what runs, what callbacks receive and what the caller gets back, not the object
    // passed in.
    r.animation = animation.clone();
    // beginTime is a moment on the run loop's clock, not a delay. At 10, a begin time of 12 with 3
    // seconds active starts in 2 seconds and ends in 5; a moment already past fires at once and
    // joins the animation part way.
    r.start = animation.beginTime > 0 ? animation.beginTime : now;
    r.snapshot = std::move(snapshot);
    r.transition = transition;
    // Timers carry a weak pointer and an id: they do not keep the layer alive, and entries move
    // when the vector grows or shrinks, so an address would not last.
    std::weak_ptr<Layer> weak = weak_from_this();
    std::uint64_t id = r.id;
    RunLoop& loop = RunLoop::main();
    r.startTimer = loop.performAfterDelay(std::max(0.0, r.start - now), [weak, id] {
        if (auto self = weak.lock())
            self->fireStart(id);
    });
    double active = r.animation->activeDuration();
    // An endless animation gets no end timer; it goes on until it is removed, replaced or
    // abandoned.
    if (std::isfinite(active)) {
        r.endTimer = loop.performAfterDelay(std::max(0.0, r.start + active - now), [weak, id] {
            if (auto self = weak.lock())
                self->fireEnd(id);
        });
    }
    auto running = r.animation;
    m_running.push_back(std::move(r));
    if (!m_listedAsAnimated) {
        auto& layers = animatedLayers();
        // Sweeping only when the list is full may free a slot and avoid growth, without a scan on
        // each add.
        if (layers.size() == layers.capacity())
            std::erase_if(layers, [](const std::weak_ptr<Layer>& layer) { return layer.expired(); });
        layers.push_back(weak);
        m_listedAsAnimated = true;
    }
    m_owner->noteChange();
    return running;
}

void Layer::abandonAllAnimations()
{
    std::vector<std::weak_ptr<Layer>> layers;
    // The registry is emptied first, and clearing each layer's flag lets a later animation list it
    // again.
    layers.swap(animatedLayers());
    for (const auto& weak : layers) {
        auto layer = weak.lock();
        if (!layer)
            continue;
        layer->m_listedAsAnimated = false;
        std::vector<Running> dropped;
        // No stop callbacks are sent, unlike removeAllAnimations(). Swapping the entries out first
        // means that whatever their destruction sets off meets an empty list, and `layer`,
        // declared earlier, outlives them.
        dropped.swap(layer->m_running);
        for (auto& r : dropped) {
            if (r.startTimer)
                r.startTimer->invalidate();
            if (r.endTimer)
                r.endTimer->invalidate();
        }
        // `dropped` goes here, and with it what the completions held.
    }
}

void Layer::notifyStart(LayerAnimation& animation)
{
    // The animation's own callback runs before the delegate's; a delegate that no longer exists is
    // skipped.
    if (animation.onStart)
        animation.onStart(animation);
    if (auto d = animation.delegate.lock())
        d->animationDidStart(animation);
}

void Layer::notifyStop(LayerAnimation& animation, bool finished)
{
    if (animation.onStop)
        animation.onStop(animation, finished);
    if (auto d = animation.delegate.lock())
        d->animationDidStop(animation, finished);
}

void Layer::fireStart(std::uint64_t id)
{
    auto it = std::find_if(m_running.begin(), m_running.end(), [id](const Running& r) { return r.id == id; });
    // The entry may have been removed before its timer ran, and a start is told only once.
    if (it == m_running.end() || it->started)
        return;
    it->started = true;
    // The callback may drop the last references to layer or view, or change the list and
    // invalidate `it`, so all three are held locally.
    auto self = shared_from_this();
    auto keepView = m_owner->weak_from_this().lock();
    auto animation = it->animation;
    notifyStart(*animation);
}

void Layer::fireEnd(std::uint64_t id)
{
    auto it = std::find_if(m_running.begin(), m_running.end(), [id](const Running& r) { return r.id == id; });
    if (it == m_running.end() || it->stopped)
        return;
    // The delegate may remove the view (and with it this layer) from the tree.
    auto self = shared_from_this();
    auto keepView = m_owner->weak_from_this().lock();
    auto animation = it->animation;
    // Marked and, where asked, erased before the callback, so code there can add a new animation
    // under the same key, and removing this one again sends no second stop. A kept entry still
    // takes part in presentationStateAt().
    it->stopped = true;
    if (animation->removedOnCompletion)
        m_running.erase(it);
    m_owner->noteChange();
    notifyStop(*animation, true);
}

void Layer::stop(Running running, bool finished)
{
    // The entry must already be out of the running list, since the callback at the end may alter
    // that list.
    m_owner->noteChange();
    if (running.startTimer)
        running.startTimer->invalidate();
    if (running.endTimer)
        running.endTimer->invalidate();
    // One that finished earlier but was kept has already told its stop.
    if (!running.stopped)
        notifyStop(*running.animation, finished);
}

void Layer::removeAnimation(std::string_view key)
{
    auto it = std::find_if(m_running.begin(), m_running.end(), [key](const Running& r) { return r.key == key; });
    if (it == m_running.end())
        return;
    auto self = shared_from_this();
    auto keepView = m_owner->weak_from_this().lock();
    Running running = std::move(*it);
    m_running.erase(it);
    stop(std::move(running), false);
}

void Layer::removeAllAnimations()
{
    auto self = shared_from_this();
    auto keepView = m_owner->weak_from_this().lock();
    std::vector<Running> all;
    // Callbacks run while looping over the separate list, so animations they add land in the
    // running list and survive.
    all.swap(m_running);
    for (auto& r : all)
        stop(std::move(r), false);
}

std::shared_ptr<const LayerAnimation> Layer::animationForKey(std::string_view key) const
{
    for (const auto& r : m_running)
        if (r.key == key && !key.empty())
            return r.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& r : m_running)
        if (!r.key.empty())
            keys.push_back(r.key);
    return keys;
}

Layer::State Layer::modelState() const
{
    return { m_owner->center(), m_owner->bounds(), m_owner->alpha(), m_owner->transform() };
}

Layer::State Layer::presentationState() const
{
    return presentationStateAt(currentTime());
}

Layer::State Layer::presentationStateAt(double time) const
{
    State state = modelState();
    for (const auto& r : m_running) {
        // Transitions carry a snapshot and progress for activeTransition() and animate no property
        // here.
        if (r.transition != ViewAnimationTransition::None)
            continue;
        auto progress = r.animation->progressAt(time - r.start);
        if (!progress)
            continue;
        // Animations apply in the order added, each reading the state the earlier ones left. An
        // unknown key path or a value of the wrong type leaves the state as it was.
        auto current = readKeyPath(state, r.animation->keyPath);
        if (!current)
            continue;
        if (auto value = r.animation->valueAt(*progress, *current))
            writeKeyPath(state, r.animation->keyPath, *value);
    }
    return state;
}

std::optional<Layer::TransitionFrame> Layer::activeTransition() const
{
    double now = currentTime();
    for (const auto& r : m_running) {
        if (r.transition == ViewAnimationTransition::None || r.stopped)
            continue;
        double local = now - r.start;
        // The clock is checked as well as the flag, because the end timer may fire a little after
        // the real end.
        if (local >= r.animation->activeDuration())
            continue;
        auto progress = r.animation->progressAt(local);
        // A transition still waiting for its begin time is reported at progress 0, so its opening
        // frame is shown meanwhile.
        return TransitionFrame { r.transition, r.snapshot, progress ? *progress : 0 };
    }
    return std::nullopt;
}

namespace {

// A transform split so that one part can change while the others stay. These five numbers have no
// room for skew, so a skewed matrix loses it when rebuilt.
struct Parts {
    double sx, sy, angle, tx, ty;
};

Parts decompose(const AffineTransform& t)
{
    return { t.scaleX(), t.scaleY(), t.rotationAngle(), t.tx, t.ty };
}

AffineTransform recompose(const Parts& p)
{
    return AffineTransform::compose(p.sx, p.sy, p.angle, p.tx, p.ty);
}

} // namespace

std::optional<AnimValue> readKeyPath(const Layer::State& s, std::string_view key)
{
    if (key == "opacity")
        return s.opacity;
    if (key == "position")
        return s.position;
    if (key == "position.x")
        return s.position.x;
    if (key == "position.y")
        return s.position.y;
    if (key == "bounds")
        return s.bounds;
    if (key == "bounds.size")
        return s.bounds.size;
    if (key == "bounds.origin")
        return s.bounds.origin;
    if (key == "transform")
        return s.transform;
    Parts p = decompose(s.transform);
    if (key == "transform.rotation" || key == "transform.rotation.z")
        return p.angle;
    // Uneven scales are read as their mean, 2 and 1 giving 1.5; writing this path sets both axes
    // to the same value.
    if (key == "transform.scale")
        return (p.sx + p.sy) / 2;
    if (key == "transform.scale.x")
        return p.sx;
    if (key == "transform.scale.y")
        return p.sy;
    if (key == "transform.translation.x")
        return p.tx;
    if (key == "transform.translation.y")
        return p.ty;
    return std::nullopt;
}

bool writeKeyPath(Layer::State& s, std::string_view key, const AnimValue& v)
{
    // Each path accepts only its own value type; a mismatch or unknown path returns false with the
    // state untouched.
    const double* d = std::get_if<double>(&v);
    if (key == "opacity" && d)
        s.opacity = *d;
    else if (key == "position" && std::holds_alternative<Point>(v))
        s.position = std::get<Point>(v);
    else if (key == "position.x" && d)
        s.position.x = *d;
    else if (key == "position.y" && d)
        s.position.y = *d;
    else if (key == "bounds" && std::holds_alternative<Rect>(v))
        s.bounds = std::get<Rect>(v);
    else if (key == "bounds.size" && std::holds_alternative<Size>(v))
        s.bounds.size = std::get<Size>(v);
    else if (key == "bounds.origin" && std::holds_alternative<Point>(v))
        s.bounds.origin = std::get<Point>(v);
    else if (key == "transform" && std::holds_alternative<AffineTransform>(v))
        s.transform = std::get<AffineTransform>(v);
    else if (d && key.starts_with("transform.")) {
        // Only the named part is replaced: writing a rotation of 0.5 to a transform scaled by 2
        // keeps the scale and translation. The state is written once the name is recognised.
        Parts p = decompose(s.transform);
        if (key == "transform.rotation" || key == "transform.rotation.z")
            p.angle = *d;
        else if (key == "transform.scale")
            p.sx = p.sy = *d;
        else if (key == "transform.scale.x")
            p.sx = *d;
        else if (key == "transform.scale.y")
            p.sy = *d;
        else if (key == "transform.translation.x")
            p.tx = *d;
        else if (key == "transform.translation.y")
            p.ty = *d;
        else
            return false;
        s.transform = recompose(p);
    } else
        return false;
    return true;
}

} // namespace tessaly
