/*
 * Adds the "splash" and "award" steps to the script player's registry. A check function validates
 * the words of a step, and its run function then reads the same words without testing them again,
 * so whatever a run function dereferences must be covered by its check. The splash keeps its
 * controller between steps, whereas an award is handed to the view manager's queue and leaves
 * nothing here.
 */
#include "script/steps/ShellSteps.h"

#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/StepWords.h"
#include "shell/ViewManager.h"
#include "shell/effects/SplashScreenController.h"
#include "ui/Window.h"

#include <memory>

namespace tessaly {

namespace {

constexpr const char* kOff = "off";
// Shared by checkAward and the step itself, so both split the words into the same positionals and
// options.
const std::set<std::string> kAwardOptions { "type", "icon", "at" };

Status checkSplash(const ScriptCommand& c)
{
    if (c.args.size() != 1)
        return Status::failure("takes a fraction or \"off\"");
    if (c.args[0] == kOff)
        return {};
    // There is no upper limit: 0 and 1.5 pass, while -0.1 or a word that is not a number fails.
    auto fraction = StepWords::number(c.args[0]);
    return fraction && *fraction >= 0 ? Status() : Status::failure("the fraction is not a number of 0 or more");
}

Status checkAward(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, kAwardOptions);
    if (!words)
        return Status::failure(words.error());
    // Must come before positional[1] is read below, as it guarantees the text and the position are
    // there.
    if (Status counted = words->count(2, 2); !counted)
        return counted;
    if (!StepWords::point(words->positional[1]))
        return Status::failure("the position is not X,Z");
    for (const char* option : { "type", "icon" })
        if (Status number = words->numberOption(option, -1000, 1000); !number)
            return number;
    if (auto at = words->options.find("at");
        at != words->options.end() && at->second != "garden" && at->second != "screen")
        return Status::failure("at is garden or screen");
    return {};
}

} // namespace

void ShellSteps::attach(ScriptPlayer& player)
{
    // One splash at a time, kept until "splash off".
    auto splash = std::make_shared<std::shared_ptr<SplashScreenController>>();
    player.registry().add(
        "splash", { "splash FRACTION|off", checkSplash, [splash](ScriptContext& context, const ScriptCommand& c) {
                       // Handled before the window is looked up, so "off" works without a window,
                       // and a second "off" is harmless.
                       if (c.args[0] == kOff) {
                           splash->reset();
                           context.pump();
                           return Status();
                       }
                       Window* window = context.window();
                       if (!window)
                           return Status::failure("there is no window");
                       // The first fraction creates the controller and adds its view; later ones
                       // reuse it and just move the bar.
                       if (!*splash) {
                           *splash = SplashScreenController::initWithNibName();
                           window->addSubview((*splash)->view());
                       }
                       (*splash)->updateProgressBarWith(*StepWords::number(c.args[0]));
                       context.pump();
                       return Status();
                   } });
    player.registry().add("award",
        { "award TEXT X,Z [type N] [icon N] [at garden|screen]", checkAward,
            [](ScriptContext& context, const ScriptCommand& c) {
                // Splitting again is needed because the check returns only a Status. The unguarded
                // dereferences here rest on checkAward having passed.
                auto words = StepWords::split(c, 0, kAwardOptions);
                const Point where = *StepWords::point(words->positional[1]);
                const bool garden = !words->options.contains("at") || words->options.at("at") == "garden";
                ViewManager::sharedInstance()->addToAwardEffectQueueWithTimeDelay(0, where, words->positional[0],
                    int(words->option("type", 0)), int(words->option("icon", 1)), garden);
                context.pump();
                return Status();
            } });
}

} // namespace tessaly
