/*
 * Turns the tap, drag, pinch and force-press steps into input for the game's window. Each step
 * pairs a checker, which tests the wording without needing a window, with a runner, which splits
 * the same words again and dereferences the result unchecked. The three finger steps resolve their
 * targets to points, play the gesture through SyntheticTouches and pump the loop; force-press
 * sends a control its action directly. The option names given to split must stay the same in a
 * checker and its runner.
 */
#include "script/TouchSteps.h"

#include "script/ScriptContext.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"
#include "script/ViewSelector.h"
#include "ui/Control.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

namespace tessaly {

namespace {

// The point form is tried first because "120,48" would also parse as a selector, being a bare word
// and so an identifier. Passing here says nothing about whether such a view exists; that is found
// out when the step runs.
Status targetCheck(std::string_view text)
{
    if (StepWords::point(text))
        return {};
    auto selector = ViewSelector::parse(text);
    return selector ? Status() : Status::failure(selector.error());
}

// Turns a null window into an error that a step can report, so callers may dereference the pointer
// once the result is good.
Result<Window*> windowOf(ScriptContext& context)
{
    Window* window = context.window();
    if (!window)
        return Result<Window*>::failure("there is no window yet");
    return window;
}

// Where a touch on `text` lands, in window coordinates: a point as it stands, or the centre of
// the view it names, which must be what a finger there reaches.
Result<Point> touchPoint(ScriptContext& context, std::string_view text)
{
    using R = Result<Point>;
    auto window = windowOf(context);
    if (!window)
        return R::failure(window.error());
    // A literal point returns before any view is looked up, so nothing checks what lies under it.
    if (auto point = StepWords::point(text))
        return *point;
    (*window)->layoutIfNeeded();
    // Looked up after the layout pass above, so the frames used for the touch point are up to
    // date.
    auto view = context.shownView(text);
    if (!view)
        return R::failure(view.error());
    return context.touchPointOf(**view, text);
}

Status checkTap(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "taps", "apart" });
    if (!words)
        return Status::failure(words.error());
    // Exactly one target. An unknown word after it counts as a second positional word and fails
    // here.
    if (Status s = words->count(1, 1); !s)
        return s;
    if (Status s = targetCheck(words->positional[0]); !s)
        return s;
    if (Status s = words->numberOption("apart", 0.02, 2); !s)
        return s;
    return words->numberOption("taps", 1, 5);
}

Status runTap(ScriptContext& context, const ScriptCommand& c)
{
    // Dereferenced without a test because checkTap has already split the same words with the same
    // names.
    auto words = *StepWords::split(c, 0, { "taps", "apart" });
    auto point = touchPoint(context, words.positional[0]);
    if (!point)
        return Status::failure(point.error());
    // The window needs no second test: touchPoint has already failed if there was none.
    SyntheticTouches touches(**windowOf(context));
    // The cast drops a fraction, so "taps 2.9" taps twice; the range check keeps the count between
    // 1 and 5. Without options this is one tap, with 0.15 passed as the spacing.
    touches.tap(*point, static_cast<int>(words.option("taps", 1)), words.option("apart", 0.15));
    context.pump();
    return {};
}

Status checkDrag(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "steps", "seconds" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = words->count(2, 2); !s)
        return s;
    // Both ends are checked for form in the same way, although runDrag resolves them differently.
    for (const auto& target : words->positional)
        if (Status s = targetCheck(target); !s)
            return s;
    if (Status s = words->numberOption("steps", 1, 1000); !s)
        return s;
    return words->numberOption("seconds", 0, 600);
}

Status runDrag(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *StepWords::split(c, 0, { "steps", "seconds" });
    auto from = touchPoint(context, words.positional[0]);
    if (!from)
        return Status::failure(from.error());
    // The end of a drag need not take touches (a drop on the garden); only its place matters.
    Result<Point> to = StepWords::point(words.positional[1]) ? Result<Point>(*StepWords::point(words.positional[1]))
                                                             : Result<Point>::failure("");
    // A failed result marks here that the end word isn't a point, and its empty message isn't
    // reported. The view is then looked up by name, and a failure of that lookup is what the
    // script sees.
    if (!to) {
        auto view = context.shownView(words.positional[1]);
        if (!view)
            return Status::failure(view.error());
        // The centre is taken straight from the view's bounds, without touchPointOf, which the
        // start goes through. That is what lets a drag end on a view that a finger there would not
        // reach.
        to = (*view)->convertPointTo((*view)->bounds().center(), nullptr);
    }
    SyntheticTouches touches(**windowOf(context));
    // Played as 6 steps over 0.3 seconds unless the script says otherwise.
    touches.drag(*from, *to, static_cast<int>(words.option("steps", 6)), words.option("seconds", 0.3));
    context.pump();
    return {};
}

Status checkPinch(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "steps", "seconds" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = words->count(3, 3); !s)
        return s;
    if (Status s = targetCheck(words->positional[0]); !s)
        return s;
    // Words 1 and 2 are the starting and ending spread. Zero and negative distances are refused,
    // and the order is free: a larger first spread pinches in, a smaller one pinches out.
    for (std::size_t i = 1; i < 3; ++i)
        if (auto spread = StepWords::number(words->positional[i]); !spread || *spread <= 0)
            return Status::failure("a spread is a distance in points");
    if (Status s = words->numberOption("steps", 1, 1000); !s)
        return s;
    return words->numberOption("seconds", 0, 600);
}

Status runPinch(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *StepWords::split(c, 0, { "steps", "seconds" });
    auto center = touchPoint(context, words.positional[0]);
    if (!center)
        return Status::failure(center.error());
    SyntheticTouches touches(**windowOf(context));
    // The spreads are dereferenced directly, which holds because checkPinch parsed the same two
    // words.
    touches.pinch(*center, *StepWords::number(words.positional[1]), *StepWords::number(words.positional[2]),
        static_cast<int>(words.option("steps", 6)), words.option("seconds", 0.3));
    context.pump();
    return {};
}

// Has no point form, unlike targetCheck: a text such as "120,48" would be taken as an identifier.
Status checkSelectorOnly(const ScriptCommand& c)
{
    if (c.args.size() != 1)
        return Status::failure("names one view");
    auto selector = ViewSelector::parse(c.args[0]);
    return selector ? Status() : Status::failure(selector.error());
}

// A button's action without a finger, for unit-level checks only: it skips the hit test, so a
// covered or misplaced control still answers. End-to-end scripts never use it.
Status runForcePress(ScriptContext& context, const ScriptCommand& c)
{
    auto view = context.shownView(c.args[0]);
    if (!view)
        return Status::failure(view.error());
    // A selector can name any kind of view, such as a plain label, so the type is tested before an
    // action is sent.
    auto* control = dynamic_cast<Control*>(*view);
    if (!control)
        return Status::failure("\"" + c.args[0] + "\" is a " + (*view)->className() + ", not a control");
    // Sending the action directly goes past the touch path, so the disabled state has to be tested
    // here for the step to fail on it.
    if (!control->isEnabled())
        return Status::failure("\"" + c.args[0] + "\" is disabled");
    control->sendActionsForControlEvents(ControlEventTouchUpInside);
    context.pump();
    return {};
}

} // namespace

void TouchSteps::registerSteps(ScriptStepRegistry& registry)
{
    // The usage text, checker and runner of a step are registered together; a new option must be
    // added to all three.
    registry.add("tap", { "tap SELECTOR|X,Y [taps N] [apart S]", checkTap, runTap });
    registry.add("drag", { "drag SELECTOR|X,Y SELECTOR|X,Y [steps N] [seconds S]", checkDrag, runDrag });
    registry.add("pinch", { "pinch SELECTOR|X,Y FROM_SPREAD TO_SPREAD [steps N] [seconds S]", checkPinch, runPinch });
    registry.add("force-press", { "force-press SELECTOR", checkSelectorOnly, runForcePress });
}

} // namespace tessaly
