/*
 * Collects the view property changes made inside an animation block and turns them into layer
 * animations when the block closes. Open blocks sit on one process-wide stack: View::animate and
 * View::beginAnimations push, the View setters adjust the top, and recordChange notes old values
 * before they are overwritten. Committing pops the block and builds one animation per recorded
 * change, ending at the model value of that moment. The animations of a block share one Group,
 * which turns their separate starts and stops into single willStart, didStop and completion calls.
 */
#include "ui/ViewAnimationContext.h"

#include "ui/Compositor.h"
#include "ui/Layer.h"
#include "ui/Screen.h"

#include <cmath>
#include <cstring>

namespace tessaly {

bool ViewAnimationContext::enabled = true;

namespace {

std::vector<ViewAnimationContext>& stack()
{
    static std::vector<ViewAnimationContext> contexts;
    return contexts;
}

TimingFunction curveFunction(AnimationCurve curve)
{
    switch (curve) {
    case AnimationCurve::EaseInOut: return TimingFunction::easeInEaseOut();
    case AnimationCurve::EaseIn: return TimingFunction::easeIn();
    case AnimationCurve::EaseOut: return TimingFunction::easeOut();
    case AnimationCurve::Linear: return TimingFunction::linear();
    }
    return TimingFunction::easeInEaseOut();
}

// Reads what the view holds now under the layer's key names: "position" is the centre, "opacity"
// the alpha. A key other than the first three reads the transform, so a new animatable property
// needs its own branch.
AnimValue modelValue(const View& view, const std::string& key)
{
    if (key == "position")
        return view.center();
    if (key == "bounds")
        return view.bounds();
    if (key == "opacity")
        return view.alpha();
    return view.transform();
}

// Completion of one committed block: called once when its last animation has stopped.
struct Group {
    std::string name;
    Value context;
    std::function<void(const std::string&, const Value&)> willStart;
    std::function<void(const std::string&, bool, const Value&)> didStop;
    std::function<void(bool)> completion;
    int pending = 0;
    bool finished = true;
    bool started = false;

    void start()
    {
        if (started)
            return;
        started = true;
        if (willStart)
            willStart(name, context);
    }
    // Each animation reports its end here and only the last one reaches the callbacks. A single
    // false marks the whole block: with three that stop as true, false, true, both callbacks come
    // after the third and get false.
    void stopOne(bool ok)
    {
        finished = finished && ok;
        if (--pending > 0)
            return;
        if (didStop)
            didStop(name, finished, context);
        if (completion)
            completion(finished);
    }
};

} // namespace

ViewAnimationContext* ViewAnimationContext::current()
{
    if (!enabled || stack().empty())
        return nullptr;
    return &stack().back();
}

void ViewAnimationContext::push(ViewAnimationContext context)
{
    // The mark recordChange compares with: if the last identity here is 41, view 41 can animate
    // and view 42, made inside the block, cannot.
    context.m_lastViewBefore = View::lastIdentity();
    stack().push_back(std::move(context));
}

void ViewAnimationContext::commit()
{
    if (stack().empty())
        return;
    // Taken off the stack before it starts, so a change made while its animations are added goes
    // to the enclosing block, if there is one.
    ViewAnimationContext ctx = std::move(stack().back());
    stack().pop_back();
    ctx.start();
}

void ViewAnimationContext::recordChange(View& view, const char* key)
{
    auto weak = view.weak_from_this();
    if (weak.expired())
        return; // only shared views animate
    if (view.identity() > m_lastViewBefore)
        return; // made inside the block: it starts where the block leaves it
    for (const auto& c : m_changes)
        if (c.key == key && c.view.lock().get() == &view)
            return; // the first value inside the block is where the animation starts
    AnimValue from = modelValue(view, key);
    // Starts from what the layer shows rather than from the model: for a fade from 1 to 0 caught
    // halfway, the model already says 0 while the layer shows about 0.5. Without a readable shown
    // value the model value stands.
    if (beginFromCurrentState)
        if (auto shown = readKeyPath(view.layer().presentationState(), key))
            from = *shown;
    m_changes.push_back({ weak, key, from });
}

void ViewAnimationContext::setTransition(ViewAnimationTransition kind, View& view)
{
    if (kind == ViewAnimationTransition::None || view.weak_from_this().expired())
        return;
    // The old content is captured now, before the block changes it.
    m_transitions.push_back({ view.weak_from_this(), kind, Compositor::snapshot(view, Screen::main().scale()) });
}

void ViewAnimationContext::start()
{
    auto group = std::make_shared<Group>();
    group->name = name;
    group->context = context;
    group->willStart = willStart;
    group->didStop = didStop;
    group->completion = completion;

    bool animate = enabled && duration > 0;
    double begin = Layer::currentTime() + delay;
    auto configure = [&](LayerAnimation& a) {
        a.duration = duration;
        a.beginTime = delay > 0 ? begin : 0;
        a.timingFunction = curveFunction(curve);
        a.repeatCount = repeatCount;
        a.autoreverses = autoreverses;
        // During a delay the old value shows, as on the device.
        a.fillMode = delay > 0 ? FillMode::Backwards : FillMode::Removed;
        a.onStart = [group](LayerAnimation&) { group->start(); };
        a.onStop = [group](LayerAnimation&, bool ok) { group->stopOne(ok); };
    };

    std::vector<std::pair<std::shared_ptr<View>, std::shared_ptr<LayerAnimation>>> toAdd;
    if (animate) {
        for (const auto& change : m_changes) {
            // A view destroyed since its change is skipped; toAdd holds the others strongly until
            // their animations are added.
            auto view = change.view.lock();
            if (!view)
                continue;
            auto anim = BasicAnimation::withKeyPath(change.key);
            anim->fromValue = change.from;
            anim->toValue = modelValue(*view, change.key);
            configure(*anim);
            toAdd.emplace_back(view, anim);
        }
    }
    // Count first: an animation replaced while adding the next one reports to its own group.
    group->pending = static_cast<int>(toAdd.size());
    std::vector<std::pair<std::shared_ptr<View>, Transition>> transitions;
    if (animate)
        for (const auto& t : m_transitions)
            if (auto view = t.view.lock())
                transitions.emplace_back(view, t);
    group->pending += static_cast<int>(transitions.size());

    if (group->pending == 0) {
        // Nothing to animate: the callbacks still come, from the loop, when the block would have ended.
        RunLoop::main().performAfterDelay(std::max(0.0, delay) + (animate ? duration : 0), [group] {
            // One animation is counted as pending so that the usual path runs: willStart, then
            // didStop and completion with true. With a delay of 0.5 and a duration of 0.2 this
            // comes after 0.7 seconds, or after 0.5 when animations are off.
            group->pending = 1;
            group->start();
            group->stopOne(true);
        });
        return;
    }
    for (auto& [view, anim] : toAdd)
        view->layer().addAnimation(*anim, anim->keyPath);
    for (auto& [view, t] : transitions) {
        // A transition has no property to animate. The marker carries the timing and the group's
        // callbacks; the snapshot of the old content goes to the layer beside it.
        BasicAnimation marker;
        configure(marker);
        view->layer().add(marker, "transition", t.snapshot, t.kind);
    }
}

// ---- The View class calls

namespace {

// Unlike current(), this ignores the enabled switch, so the setters still reach an open block
// while animations are off, and its callbacks and delay are kept.
ViewAnimationContext* top()
{
    return stack().empty() ? nullptr : &stack().back();
}

} // namespace

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    animate(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
    std::function<void(bool)> completion)
{
    ViewAnimationContext ctx;
    ctx.duration = duration;
    ctx.delay = delay;
    // The curve is packed in bits 16 and 17 of the options: 0x20000 gives 2, which is cast to
    // AnimationCurve.
    ctx.curve = static_cast<AnimationCurve>((options >> 16) & 3);
    ctx.beginFromCurrentState = (options & AnimationOptionBeginFromCurrentState) != 0;
    ctx.autoreverses = (options & AnimationOptionAutoreverse) != 0;
    ctx.repeatCount = (options & AnimationOptionRepeat) ? LayerAnimation::infinity : 0;
    ctx.completion = std::move(completion);
    ViewAnimationContext::push(std::move(ctx));
    if (animations)
        animations();
    ViewAnimationContext::commit();
}

// The block stays open after this returns, so each call needs its own commitAnimations. Until then
// the setters below act on the innermost block; with none open they do nothing.
void View::beginAnimations(std::string name, Value context)
{
    ViewAnimationContext ctx;
    ctx.name = std::move(name);
    ctx.context = std::move(context);
    ViewAnimationContext::push(std::move(ctx));
}

void View::setAnimationDuration(double seconds)
{
    if (auto* c = top())
        c->duration = seconds;
}

void View::setAnimationDelay(double seconds)
{
    if (auto* c = top())
        c->delay = seconds;
}

void View::setAnimationCurve(AnimationCurve curve)
{
    if (auto* c = top())
        c->curve = curve;
}

void View::setAnimationRepeatCount(double count)
{
    if (auto* c = top())
        c->repeatCount = count;
}

void View::setAnimationRepeatAutoreverses(bool on)
{
    if (auto* c = top())
        c->autoreverses = on;
}

void View::setAnimationBeginsFromCurrentState(bool on)
{
    if (auto* c = top())
        c->beginFromCurrentState = on;
}

void View::setAnimationWillStart(std::function<void(const std::string&, const Value&)> callback)
{
    if (auto* c = top())
        c->willStart = std::move(callback);
}

void View::setAnimationDidStop(std::function<void(const std::string&, bool, const Value&)> callback)
{
    if (auto* c = top())
        c->didStop = std::move(callback);
}

void View::setAnimationTransition(ViewAnimationTransition transition, View* view, bool)
{
    if (auto* c = top(); c && view)
        c->setTransition(transition, *view);
}

void View::commitAnimations()
{
    ViewAnimationContext::commit();
}

// The switch is read again at commit: a block opened while it was on but committed while it is off
// animates nothing and still calls back.
void View::setAnimationsEnabled(bool enabled)
{
    ViewAnimationContext::enabled = enabled;
}

bool View::areAnimationsEnabled()
{
    return ViewAnimationContext::enabled;
}

} // namespace tessaly
