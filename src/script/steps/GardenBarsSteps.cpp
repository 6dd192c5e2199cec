/*
 * Publishes the two garden bars as script state: a dictionary whose "top" and "bottom" entries are
 * built from the bar controllers and the user model. Attaching stores only a callback that
 * captures nothing; both builders run when the callback is called, so the values are read fresh
 * and nothing is cached here.
 */
#include "script/steps/GardenBarsSteps.h"
#include "script/steps/LabelState.h"

#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOTopHudController.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "server/player/UserModel.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// A null view counts as not shown, so callers can pass an outlet without testing it first.
bool shown(const std::shared_ptr<View>& view)
{
    return view && !view->isHidden();
}

Value topBarState()
{
    auto top = ISOTopHudController::sharedInstance();
    Value state = Value::dictionary();
    // Without a user model the two energy keys are left out rather than set to zero, so a reader
    // must allow for their absence.
    if (auto user = UserModel::shared()) {
        state.set("energy", Value::integer(user->energy()));
        state.set("maxEnergy", Value::integer(user->maxEnergy()));
    }
    // The timer counts as running only if it exists and is still valid; one that is held after
    // being invalidated reads as false.
    state.set("countdown",
        Value::dictionary({ { "counter", Value::integer(top->energyRegainCounter) },
            { "target", Value::integer(top->energyRegainTarget) },
            { "timerRunning", top->energyTimer != nullptr && top->energyTimer->isValid() } }));
    state.set("offerShown", shown(top->getMoreEnergyButton));
    state.set("labels",
        Value::dictionary({ { "gardenName", labelState(top->displayName) }, { "energy", labelState(top->energyLabel) },
            { "xp", labelState(top->xpLabel) }, { "reputation", labelState(top->reputationlabel) },
            { "level", labelState(top->currentLevelLabel) }, { "silver", labelState(top->silverText) },
            { "gold", labelState(top->goldText) }, { "timeCrystals", labelState(top->timeCrystalText) },
            { "offer", labelState(top->getMoreEnergyLabel) } }));
    state.set("fills",
        Value::dictionary({ { "energy", Value::integer(top->energyFill) }, { "xp", Value::integer(top->xpFill) },
            { "reputation", Value::integer(top->reputationFill) },
            { "reputationGain", Value::integer(top->reputationGainFill) } }));
    state.set("gardenInfoPending", top->isGardenInfoPending());
    return state;
}

Value bottomBarState()
{
    auto bottom = ISOBottomHudController::getSharedInstance();
    const auto& badge = bottom->imageViewNumMessages;
    // The image entry is an empty value when there is no badge or the badge has no image. The name
    // is read only after both tests, so the order of the condition matters.
    return Value::dictionary(
        { { "layout", bottom->isVisitingLayout() ? "visiting" : "home" }, { "shown", shown(bottom->view) },
            { "badge",
                Value::dictionary({ { "shown", shown(badge) },
                    { "image", badge && badge->image() ? Value(badge->image()->name()) : Value() },
                    { "text", labelState(bottom->numMessagesLabel) } }) },
            { "lastTabVisited", Value::integer(bottom->lastTabVisited) },
            { "lastRowVisitedAtBuildDrawer", Value::integer(bottom->lastRowVisitedAtBuildDrawer) } });
}

} // namespace

void GardenBarsSteps::attach(ScriptPlayer& player)
{
    player.context().setStateProvider(kStateName, [] {
        return Value::dictionary({ { "top", topBarState() }, { "bottom", bottomBarState() } });
    });
}

} // namespace tessaly
