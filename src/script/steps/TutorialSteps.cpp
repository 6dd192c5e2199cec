/*
 * Lets scripts follow the first-run tutorial, wait for one of its steps, touch its overlay and
 * post its step notification. State and waits read the manager, the conversation bubble and the
 * overlay through accessors that may return null, so a run without a tutorial is reported as such.
 * Each step splits its words twice: the check half reports bad words, and the run half splits them
 * again and dereferences the results without testing, which holds only after the check has passed.
 */
#include "script/steps/TutorialSteps.h"

#include "app/GameViewController.h"
#include "foundation/NotificationCenter.h"
#include "quests/TutorialConversationController.h"
#include "quests/TutorialManager.h"
#include "quests/TutorialStepTable.h"
#include "quests/TutorialViewController.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/StepWords.h"
#include "shell/SharedNames.h"
#include "ui/SyntheticTouches.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace tessaly {

namespace {

// Null unless the bubble is really up: its controller exists, its view is loaded and that view
// sits in a parent. The loaded test stands before view() so that the view is not asked for too
// early.
Value tutorialBubbleState()
{
    auto bubble = TutorialConversationController::getInstanceIfMade();
    const bool up = bubble && bubble->isViewLoaded() && bubble->view()->superview();
    if (!up)
        return Value();
    // The dictionary is copied deeply so that later changes to the bubble's data cannot alter a
    // state already taken.
    return Value::dictionary({ { "data", bubble->dataDic.deepCopy() }, { "character", bubble->characterArt() },
        { "bubble", bubble->bubbleArt() } });
}

// Null when the overlay is missing or has no parent view. "arrow" and "bubbleFrame" are left out
// when their views do not exist, while "target" is always there and is null for an empty frame.
Value tutorialOverlayState()
{
    auto overlay = TutorialViewController::getInstanceIfMade();
    if (!overlay || !overlay->superview())
        return Value();
    // Where the hole and the click area stand as shown (over the step's control when it was
    // found), beside the step's own data.
    Value state = Value::dictionary(
        { { "data", overlay->dataDic.deepCopy() }, { "touchHandling", overlay->isUserInteractionEnabled() },
            { "bubble", overlay->bubbleArt() }, { "hole", TutorialStepTable::rectValue(overlay->holeRect()) },
            { "click", TutorialStepTable::rectValue(overlay->clickRect()) } });
    if (overlay->arrowImgView)
        state.set("arrow", TutorialStepTable::pointValue(overlay->arrowImgView->center()));
    if (overlay->toolTipView)
        state.set("bubbleFrame", TutorialStepTable::rectValue(overlay->toolTipView->frame()));
    state.set("target",
        overlay->targetFrame().size.isEmpty() ? Value() : TutorialStepTable::rectValue(overlay->targetFrame()));
    return state;
}

// Without a manager the step reads -1, the flags false and the saved stages an empty list;
// "manager" tells that case from a tutorial that has merely not got far. "mode" comes from the
// view controller and does not depend on the manager.
Value tutorialState()
{
    auto controller = GameViewController::sharedInstance();
    auto manager = TutorialManager::existingInstance();
    Value stages = Value::array();
    if (manager)
        for (const std::string& stage : manager->savedStages())
            stages.append(Value(stage));
    return Value::dictionary({ { "mode", controller && controller->isTutorialMode() },
        { "manager", manager != nullptr }, { "step", Value::integer(manager ? manager->currentTutorialStep() : -1) },
        { "primaryAnubisStamped", manager && manager->primaryAnubisStamped() },
        { "secondAnubisHandled", manager && manager->secondAnubisHandled() },
        { "primaryAnubisReady", manager && manager->primaryAnubisReady() }, { "bubble", tutorialBubbleState() },
        { "overlay", tutorialOverlayState() }, { "stagesSaved", stages } });
}

// Takes one step number and an optional time limit, as in "tutorial-wait 5 within 30". The step
// must lie between the manager's first and last step, so a wait that could never be met is refused
// before it starts.
Status checkTutorialWait(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "within" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = words->count(1, 1); !s)
        return s;
    auto step = StepWords::wholeNumber(words->positional[0]);
    if (!step || *step < TutorialManager::kFirstStep || *step > TutorialManager::kLastStep)
        return Status::failure("names a tutorial step from 0 to 30");
    // The limit may be from 0 to 3600 seconds; when it is left out, the run half uses the
    // context's default.
    return words->numberOption("within", 0, 3600);
}

// Needs exactly two numbers. The mode must be one of the manager's two, but the step is only
// checked to be a whole number and is not held to the range that tutorial-wait keeps.
Status checkTutorialPost(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    if (!words)
        return Status::failure(words.error());
    if (Status s = words->count(2, 2); !s)
        return s;
    if (!StepWords::wholeNumber(words->positional[0]))
        return Status::failure("names a tutorial step by its number");
    auto mode = StepWords::wholeNumber(words->positional[1]);
    if (!mode || (*mode != TutorialManager::kShowMode && *mode != TutorialManager::kCleanUpMode))
        return Status::failure("the mode is 0 (show) or 1 (clean up)");
    return Status();
}

// The count allows one or two words because the forms differ: "click" must stand alone and
// "beside" must bring an offset that parses as a point.
Status checkTutorialTap(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    if (!words)
        return Status::failure(words.error());
    if (Status s = words->count(1, 2); !s)
        return s;
    const std::string& where = words->positional[0];
    if (where == "click")
        return words->positional.size() == 1 ? Status() : Status::failure("\"click\" takes no offset");
    if (where == "beside")
        return words->positional.size() == 2 && StepWords::point(words->positional[1])
            ? Status()
            : Status::failure("\"beside\" takes an offset DX,DY in the layout's points");
    return Status::failure("taps \"click\" or \"beside DX,DY\"");
}

// A finger on the overlay's click area (its centre), or beside it: the centre moved by an offset
// in the layout's points. The same words reach the same place on every device's layout.
Status runTutorialTap(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *StepWords::split(c, 0, {});
    auto overlay = TutorialViewController::getInstanceIfMade();
    if (!overlay || !overlay->superview())
        return Status::failure("no tutorial overlay is up");
    Window* window = context.window();
    if (!window)
        return Status::failure("there is no window yet");
    // With the click area's centre at (100, 200), "click" aims there and "beside 10,-5" aims at
    // (110, 195). The offset is added in the overlay's own coordinates, before the conversion to
    // the window.
    Point at = overlay->clickRect().center();
    if (words.positional[0] == "beside") {
        const Point offset = *StepWords::point(words.positional[1]);
        at = { at.x + offset.x, at.y + offset.y };
    }
    // Pending layout is settled before the conversion, which depends on where the views stand.
    window->layoutIfNeeded();
    const Point onScreen = overlay->convertPointTo(at, nullptr);
    // A converted point outside the window fails the step instead of sending a touch that lands on
    // nothing.
    if (!window->bounds().contains(onScreen))
        return Status::failure("the point is off the screen");
    // The touch goes in through the window, not straight to the overlay, so it takes the path of a
    // finger's touch.
    SyntheticTouches(*window).tap(onScreen, 1);
    context.pump();
    return Status();
}

} // namespace

// Registers the state member and three steps. The two short run halves are written in place; the
// tap has its own function.
void TutorialSteps::attach(ScriptPlayer& player)
{
    player.context().setStateProvider("tutorial", tutorialState);
    player.registry().add("tutorial-wait",
        { "tutorial-wait STEP [within S]", checkTutorialWait, [](ScriptContext& context, const ScriptCommand& c) {
             auto words = *StepWords::split(c, 0, { "within" });
             const long long step = *StepWords::wholeNumber(words.positional[0]);
             // Met only while the current step equals the one asked for; having gone past it does
             // not count. Waiting for 5 when the tutorial stands at 7 runs to the time limit. The
             // manager is looked up on each test, so the wait may begin before the manager exists.
             Status waited = context.waitUntil(
                 [step] {
                     auto manager = TutorialManager::existingInstance();
                     return manager && manager->currentTutorialStep() == step;
                 },
                 words.option("within", context.defaultWaitSeconds), "tutorial step " + std::to_string(step));
             // Adds to the time-out message where the tutorial stands, such as "(at step 4)", or
             // that none is running, which tells a stuck step from a tutorial that never started.
             if (!waited) {
                 auto manager = TutorialManager::existingInstance();
                 return Status::failure(waited.error()
                     + (manager ? " (at step " + std::to_string(manager->currentTutorialStep()) + ")"
                                : std::string(" (no tutorial running)")));
             }
             context.out() << "tutorial step " << step << "\n";
             return Status();
         } });
    player.registry().add("tutorial-tap", { "tutorial-tap click|beside DX,DY", checkTutorialTap, runTutorialTap });
    // What a feature posts at its event, for scripts that stand in for a popup or a tap.
    player.registry().add("force-tutorial-post",
        { "force-tutorial-post STEP MODE", checkTutorialPost, [](ScriptContext& context, const ScriptCommand& c) {
             auto words = *StepWords::split(c, 0, {});
             // Posts and returns without waiting or pumping. The printed line confirms the post
             // only, so a script that needs the step on screen should follow with tutorial-wait.
             NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
                 Value::dictionary(
                     { { names::kTutorialStepKey, Value::integer(*StepWords::wholeNumber(words.positional[0])) },
                         { names::kStepModeKey, Value::integer(*StepWords::wholeNumber(words.positional[1])) } }));
             context.out() << "tutorial posted " << words.positional[0] << " " << words.positional[1] << "\n";
             return Status();
         } });
}

} // namespace tessaly
