/*
 * Registers two script steps and two state providers that drive hidden-object hints and the scene
 * selection panel from a script. For "hint", checkHint settles the argument shapes, and runHint
 * then indexes those arguments without testing them again. The hint verbs act on the shared bottom
 * bar: some press its buttons, while "player" rewrites the local user's level and tool stock and
 * "move" places a running lens or thermometer over a sought clip. The state providers read the
 * same bar, user and panel live, so a script can compare state before and after a step.
 */
#include "script/steps/HogPlaySteps.h"

#include "hog/play/GogglesHintView.h"
#include "hog/play/OneItemHintView.h"
#include "hog/play/UIThermoHintView.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/UIHOGScene.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/LevelDefinitionVO.h"

#include "hog/play/SceneSelectPanel.h"
#include "hog/scene/HOGManager.h"
#include "script/ScriptStepRegistry.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tessaly {

namespace {
void attachSceneSelect(ScriptPlayer& player);
} // namespace

namespace {

using Bar = HogBottomHudController;

// The centre of the first clip still sought, in the scene view's own coordinates and not the
// window's. Null when nothing is sought or the scene has no view yet, which moveOntoSought turns
// into a failure.
std::optional<Point> firstSoughtCentre()
{
    auto scene = UIHOGScene::sharedInstance();
    const auto sought = scene->getCurrentlySeekingMovieClips();
    if (sought.empty() || !scene->view())
        return std::nullopt;
    const Rect drawn = UIHOGScene::drawnRectInLayer(*sought.front(), *scene->view());
    return drawn.center();
}

// Finds the level's definition row and gives the user exactly that row's required XP, so the
// player stands at the very start of the level. Rows without a numeric level or a required XP are
// passed over. When no row matches, the user and the cheat flag stay untouched.
Status setPlayer(int level, int stock)
{
    auto user = UserModel::shared();
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    if (!user || !game)
        return Status::failure("no player");
    for (const auto& row : game->levelDefinitionArray) {
        if (row && row->level.isNumber() && row->level.asInt() == level && row->required_xp) {
            user->beginEdit();
            user->setXp(std::atoi(row->required_xp->c_str()));
            user->setGoggles(stock);
            user->setThermometer(stock);
            user->setFlash(stock);
            user->update();
            // A developer build's `play-scene` enters through the console, which turns the scene
            // cheat on; this player uses and pays for its tools as any other.
            game->isSceneCheatEnabled = false;
            return {};
        }
    }
    return Status::failure("no level " + std::to_string(level));
}

// The lens is tried first, so the thermometer moves only when no lens view exists. Both branches
// set a position and then call the view's own update, because moving the centre here does not by
// itself ask for a new detection or reading.
Status moveOntoSought(Bar& bar)
{
    auto centre = firstSoughtCentre();
    if (!centre)
        return Status::failure("no sought clip");
    if (bar.goggleView) {
        const Rect d = bar.goggleView->detectionRect();
        const Point lens = bar.goggleView->center();
        // The detection rectangle need not be centred on the lens view, so the view moves by the
        // distance between the rectangle's centre and the clip. With the lens at (200, 200), the
        // rectangle's centre at (190, 180) and the clip at (300, 240), the new centre is (310,
        // 260), which puts the rectangle's centre on the clip.
        bar.goggleView->setCenter({ lens.x + centre->x - (d.origin.x + d.size.width / 2),
            lens.y + centre->y - (d.origin.y + d.size.height / 2) });
        bar.goggleView->detect();
        return {};
    }
    if (bar.thermoView) {
        // On top of the clip's probe point: the gauge at its hottest.
        bar.thermoView->setCenter(
            { centre->x + UIThermoHintView::kProbeOffset, centre->y + UIThermoHintView::kProbeOffset });
        bar.thermoView->updateView();
        return {};
    }
    return Status::failure("neither the lens nor the thermometer runs");
}

// Relies on checkHint having accepted the arguments: args[0] must exist, and the last branch looks
// its word up with at(), which throws for a word that is not in the map. A new verb therefore has
// to be added in both functions.
Status runHint(ScriptContext& context, const ScriptCommand& c)
{
    auto bar = Bar::getInstance();
    const std::string& what = c.args[0];
    Status result;
    if (what == "player") {
        result = setPlayer(std::atoi(c.args[1].c_str()), std::atoi(c.args[2].c_str()));
        // Set up again after the user has changed. This runs even when setPlayer failed, and that
        // failure is still what the step returns.
        bar->hintSetup();
    } else if (what == "move") {
        result = moveOntoSought(*bar);
    } else if (what == "shop") {
        const int kind = std::atoi(c.args[1].c_str());
        Button* button = kind == Bar::kGoggles ? bar->buyGoggles.get()
            : kind == Bar::kThermometer        ? bar->buyThermometers.get()
                                               : bar->buyFlashes.get();
        return context.tapView(button, "the buy button of tool " + c.args[1]);
    } else {
        const std::map<std::string, Button*> buttons = { { "basic", bar->btnHint.get() },
            { "goggles", bar->btnGoggle.get() }, { "thermo", bar->btnTherm.get() }, { "flash", bar->btnFlash.get() } };
        if (Status tapped = context.tapView(buttons.at(what), "the " + what + " hint button"); !tapped)
            return tapped;
        // A delivered tap is not enough for success: the bar must report a running hint straight
        // after it.
        if (!bar->isHintRunning())
            result = Status::failure("the " + what + " hint did not start");
        return result;
    }
    // Reached by "player" and "move" alone, since the tapping branches return their own result
    // earlier.
    context.pump();
    return result;
}

// Settles both the verb and its argument count, where the verb itself counts as one: "hint player
// 12 5" has three arguments, "hint shop 2" has two and "hint move" has one.
Status checkHint(const ScriptCommand& c)
{
    if (c.args.empty())
        return Status::failure("takes what to do");
    const std::string& what = c.args[0];
    if (what == "player")
        return c.args.size() == 3 ? Status() : Status::failure("takes a level and a stock");
    if (what == "shop")
        return c.args.size() == 2 && (c.args[1] == "1" || c.args[1] == "2" || c.args[1] == "3")
            ? Status()
            : Status::failure("takes a tool number 1, 2 or 3");
    if (what == "move" || what == "basic" || what == "goggles" || what == "thermo" || what == "flash")
        return c.args.size() == 1 ? Status() : Status::failure("takes nothing more");
    return Status::failure("does player, basic, goggles, thermo, flash, move or shop");
}

// The spotlight's centre in window points (where a picture of the window shows it), or null.
Value spotlightCentre(const Bar& bar)
{
    const auto& view = bar.hintView;
    if (!view || !view->targetPoint || !view->superview())
        return Value();
    // A null target view converts to window points. Rounding gives whole numbers, so 120.5 is
    // reported as 121.
    const Point centre = view->convertPointTo(*view->targetPoint, nullptr);
    return Value::array({ Value::integer(std::lround(centre.x)), Value::integer(std::lround(centre.y)) });
}

// Tool counts read as 0 when there is no user, while "spotlight" is null when no hint view with a
// target is on screen.
Value hintState()
{
    auto bar = Bar::getInstance();
    auto user = UserModel::shared();
    return Value::dictionary({ { "running", Value(bar->isHintRunning()) }, { "charged", Value(bar->isOneHintEnabled) },
        { "goggles", Value::integer(user ? user->goggles() : 0) },
        { "thermometer", Value::integer(user ? user->thermometer() : 0) },
        { "flash", Value::integer(user ? user->flash() : 0) }, { "spotlight", spotlightCentre(*bar) } });
}

} // namespace

void HogPlaySteps::attach(ScriptPlayer& player)
{
    player.registry().add(
        "hint", { "hint player LEVEL STOCK|basic|goggles|thermo|flash|move|shop KIND", checkHint, runHint });
    player.context().setStateProvider("hints", hintState);
    attachSceneSelect(player);
}

// ---- SceneSelect
namespace {

// Null while the panel is not open, so a script can tell a closed panel from an open one on its
// first page.
Value selectState()
{
    auto panel = std::dynamic_pointer_cast<SceneSelectPanel>(
        ViewManager::sharedInstance()->getPopupIfOpen(SceneSelectPanel::kClassName));
    if (!panel)
        return Value();
    return Value::dictionary(
        { { "tab", panel->m_currentTab }, { "page", panel->currentPage }, { "pages", panel->pages } });
}

} // namespace

namespace {
void attachSceneSelect(ScriptPlayer& player)
{
    player.registry().add("select-panel",
        { "select-panel [STID]",
            [](const ScriptCommand& c) {
                return c.args.size() <= 1 ? Status() : Status::failure("takes at most a story id");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                // Without an argument the panel start receives no value at all, which differs from
                // receiving an empty story id.
                HOGManager::sharedInstance()->startSelectPanel(
                    c.args.empty() ? std::nullopt : std::optional<std::string>(c.args[0]));
                context.pump();
                return Status();
            } });
    player.context().setStateProvider("sceneSelect", selectState);
}
} // namespace

} // namespace tessaly
