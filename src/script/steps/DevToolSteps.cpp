/*
 * Steers the developer scene viewer from a script. One step stores the address the viewer reads
 * its scenes from and turns the parse setting off; the other reaches the list through the window's
 * root controller, selects the row with the given name and blocks until the scene's activity
 * indicator stops. Both take exactly one word, which oneWord checks.
 */
#include "script/steps/DevToolSteps.h"

#include "devtools/DevToolNavigationController.h"
#include "devtools/SceneRootViewController.h"
#include "devtools/SceneViewController.h"
#include "foundation/UserDefaults.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ServerControl.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Window.h"

namespace tessaly {

namespace {

Status oneWord(const ScriptCommand& c)
{
    return c.args.size() == 1 ? Status() : Status::failure("takes one word");
}

} // namespace

void DevToolSteps::attach(ScriptPlayer& player)
{
    player.registry().add(
        "viewer-base", { "viewer-base PATH", oneWord, [](ScriptContext& context, const ScriptCommand& c) {
                            auto server = context.server();
                            if (!server)
                                return Status::failure(server.error());
                            // The two parts are joined as they stand with nothing put between
                            // them, so the slash in a word like "/cdn/scenes" is the script's to
                            // give.
                            UserDefaults::standardUserDefaults()->setString(
                                server->baseUrl() + c.args[0], SceneRootViewController::kSavedURLKey);
                            SceneRootViewController::setParse(false);
                            return Status();
                        } });
    player.registry().add("viewer-scene",
        { "viewer-scene NAME", oneWord, [](ScriptContext& context, const ScriptCommand& c) {
             Window* window = context.window();
             auto navigation = window
                 ? std::dynamic_pointer_cast<DevToolNavigationController>(window->rootViewController())
                 : nullptr;
             // The empty test must come before front() below, which is undefined on an empty
             // vector. The list is the bottom of the stack, so it is found even with a scene
             // screen above it.
             if (!navigation || navigation->viewControllers().empty())
                 return Status::failure("the scene viewer is not running");
             auto list = std::dynamic_pointer_cast<SceneRootViewController>(navigation->viewControllers().front());
             if (!list || !list->tableView())
                 return Status::failure("the scene viewer is not running");
             for (std::size_t row = 0; row < list->arrayList.size(); ++row) {
                 // The name must match exactly, and if two rows share it the first one is opened.
                 if (list->arrayList[row][SceneRootViewController::kNameKey].asString() == c.args[0]) {
                     list->didSelectRowAtIndexPath(*list->tableView(), IndexPath::forRow(int(row)));
                     // The archive unpacks on a thread of its own with the game clock standing
                     // still, for as long as the machine takes; real time only guards a hang.
                     auto screen = list->sceneViewController;
                     // A screen without an indicator counts as finished. The result is false when
                     // the real time limit passes first, and the step then fails.
                     const bool ended = context.loop().runUntil(
                         [&] { return !screen->activityIndicator || !screen->activityIndicator->isAnimating(); },
                         context.realTimeoutSeconds);
                     // Pumped on both outcomes, before the result is reported.
                     context.pump();
                     return ended ? Status() : Status::failure("the scene did not finish loading");
                 }
             }
             return Status::failure("the list has no scene " + c.args[0]);
         } });
}

} // namespace tessaly
