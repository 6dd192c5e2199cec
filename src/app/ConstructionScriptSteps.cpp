/*
 * Adds two steps to the script player, one waiting for a building's tap-to-finish popup and one
 * tapping it. Each is registered with its usage line, a check of its arguments and the action
 * itself. Both actions find their building through newestOf and judge the popup with tapShown, so
 * a tap accepts just what a wait has waited for. Nothing is remembered between steps; the building
 * is looked up in the world each time.
 */
#include "app/ConstructionScriptSteps.h"

#include "app/GameViewController.h"
#include "app/script/ScriptContext.h"
#include "app/script/ScriptPlayer.h"
#include "app/script/StepWords.h"
#include "foundation/StringUtils.h"
#include "garden/world/BuildingGamePlayController.h"
#include "garden/world/TapToFinish.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Button.h"

#include <ostream>

namespace tessaly {

namespace {

// The construction controller of the newest placed building of `did`.
std::shared_ptr<BuildingGamePlayController> newestOf(const std::string& did)
{
    World* world = GameViewController::sharedInstance()->collaborators().world;
    if (!world)
        return nullptr;
    std::shared_ptr<BuildingGamePlayController> newest;
    // Starting at -1 lets an mdid of 0 qualify. For matching buildings with mdids 4, 9 and 7, the
    // loop takes 4, replaces it with 9 and passes over 7.
    std::int32_t newestMdid = -1;
    for (const auto& building : world->buildingControllers()) {
        // Buildings whose game play controller is of another kind, or that have no record, give
        // null here and are skipped.
        auto controller = std::dynamic_pointer_cast<BuildingGamePlayController>(building->gamePlayController());
        auto record = controller ? controller->record() : nullptr;
        if (record && stringValueOf(record->did) == did && record->mdid > newestMdid) {
            newest = controller;
            newestMdid = record->mdid;
        }
    }
    return newest;
}

bool tapShown(const BuildingGamePlayController& controller)
{
    TapToFinish* tap = controller.tapToFinishPopup();
    // The popup may exist without being on screen, so its view must also sit in a superview.
    // Testing isViewLoaded first avoids asking for a view that has not been loaded.
    return tap && tap->isViewLoaded() && tap->view()->superview();
}

// Checks the arguments shared by both steps: exactly one positional word, which must be a number.
// With `within` set, that option's value must also lie between 0 and 1,000,000 seconds.
Status checkDid(const ScriptCommand& c, bool within)
{
    auto words = StepWords::split(c, 0, { "within" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = words->count(1, 1); !s)
        return s;
    if (!StepWords::number(words->positional[0]))
        return Status::failure("names a building by its did");
    return within ? words->numberOption("within", 0, 1e6) : Status();
}

} // namespace

void ConstructionScriptSteps::attach(ScriptPlayer& player)
{
    ScriptStepRegistry& registry = player.registry();
    registry.add("construction-wait",
        { "construction-wait DID [within S]", [](const ScriptCommand& c) { return checkDid(c, true); },
            [](ScriptContext& context, const ScriptCommand& c) {
                // Dereferenced without a test because checkDid accepts a command only if this same
                // split succeeds.
                auto words = *StepWords::split(c, 0, { "within" });
                const std::string did = words.positional[0];
                Status waited = context.waitUntil(
                    [&] {
                        // Looked up afresh at each poll, so a building placed during the wait is
                        // picked up, and one whose mdid is higher takes over from the earlier one.
                        auto controller = newestOf(did);
                        return controller && tapShown(*controller);
                    },
                    words.option("within", context.defaultWaitSeconds), "the tap-to-finish over " + did);
                if (!waited) {
                    // Say where the countdown stands, so a failed wait tells why.
                    auto controller = newestOf(did);
                    // Separates a building that was never found, or has gone, from one whose
                    // countdown is still running.
                    if (!controller)
                        return Status::failure(waited.error() + " (no construction controller)");
                    return Status::failure(waited.error() + " (state " + std::to_string(controller->activeState())
                        + ", " + std::to_string(controller->timeRemain()) + " s left, "
                        + std::to_string(controller->tickCount()) + " ticks)");
                }
                // The wait has just succeeded, which means the last lookup found a controller with
                // its popup showing.
                auto controller = newestOf(did);
                auto models = ModelManager::getModelManagerInstance();
                auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
                // Printing the server time beside the creation time lets the script's reader
                // compare the elapsed time with the tick count; the server time reads 0 if there
                // is no game model.
                context.out() << "tap-to-finish over " << did << " (mdid " << controller->record()->mdid << ") at tick "
                              << controller->tickCount() << ", server time " << (game ? game->m_currentServerTime : 0)
                              << ", built from " << controller->record()->created_time << "\n";
                return Status();
            } });
    registry.add("construction-tap",
        { "construction-tap DID", [](const ScriptCommand& c) { return checkDid(c, false); },
            [](ScriptContext& context, const ScriptCommand& c) {
                // Does not wait: the popup must already be showing, so a script normally runs
                // construction-wait first.
                auto controller = newestOf(c.args[0]);
                if (!controller || !tapShown(*controller))
                    return Status::failure("no tap-to-finish over " + c.args[0]);
                // Sends the touch event to the button itself, so the tap runs whatever actions are
                // attached to it instead of calling the controller directly.
                controller->tapToFinishPopup()->tapToFinishButton->sendActionsForControlEvents(
                    ControlEventTouchUpInside);
                // The context is pumped once before the step reports success.
                context.pump();
                return Status();
            } });
}

} // namespace tessaly
