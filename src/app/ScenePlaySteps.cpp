/*
 * Lets a script start a hidden-object scene, wait for it, tap its clips and read its state.
 * attach() registers each step with a check of its words and a function that runs it; the run
 * functions use the words without testing them again, so they need a command their check has
 * accepted. The state lives in the shared HOGManager, UIHOGScene and ViewManager instances, which
 * are asked afresh on each call. play-scene only starts the scene; scene-wait is the step that
 * waits for it.
 */
#include "app/ScenePlaySteps.h"

#include "app/SettingsMenuViewController.h"
#include "app/ViewManager.h"
#include "app/script/ScriptContext.h"
#include "app/script/ScriptPlayer.h"
#include "app/script/StepWords.h"
#include "hog/play/GamePlayInterface.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/IHOGStartup.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/UIHOGScene.h"
#include "server/missions/HOGModel.h"
#include "server/vo/MissionVO.h"
#include "server/vo/SceneVO.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tessaly {

namespace {

constexpr double kDefaultWait = 60;

std::string lower(std::string text)
{
    // std::tolower() is undefined for a negative char, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A game mode alone is not enough: while the loading animation controller is still there, the
// scene does not count as playing.
bool isPlaying()
{
    auto manager = HOGManager::sharedInstance();
    return manager->gameModeInstance() && !manager->hogLoadingAnimationController();
}

bool isInGarden()
{
    return !HOGManager::sharedInstance()->gameModeInstance()
        && ViewManager::sharedInstance()->viewMode() == ViewManager::kViewModeGarden;
}

Status checkPlayScene(const ScriptCommand& c)
{
    // The digits matter because playScene() converts with atoi(), which would read "12x" as 12.
    // The empty word needs its own test since all_of() is true for it.
    if (c.args.size() != 1 || c.args[0].empty()
        || !std::all_of(c.args[0].begin(), c.args[0].end(), [](unsigned char ch) { return std::isdigit(ch); }))
        return Status::failure("takes one mission id");
    return {};
}

Status checkWait(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "within" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = words->count(1, 1); !s)
        return s;
    const std::string& what = words->positional[0];
    if (what != "loading" && what != "playing" && what != "garden")
        return Status::failure("waits for loading, playing or garden");
    return words->numberOption("within", 0, 3600);
}

Status runWait(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *StepWords::split(c, 0, { "within" });
    const std::string what = words.positional[0];
    std::function<bool()> done;
    if (what == "loading")
        done = [] { return HOGManager::sharedInstance()->hogLoadingAnimationController() != nullptr; };
    else if (what == "playing")
        done = isPlaying;
    else
        done = isInGarden;
    // The limit is 60 seconds unless the script names its own, as in "scene-wait garden within 5".
    return context.waitUntil(done, words.option("within", kDefaultWait), "the scene " + what);
}

Status runTapClip(ScriptContext& context, const ScriptCommand& c)
{
    Window* window = context.window();
    if (!window)
        return Status::failure("there is no window yet");
    auto scene = UIHOGScene::sharedInstance();
    const std::string wanted = lower(c.args[0]);
    for (const auto& clip : scene->solidMovieClipArray()) {
        // Either name may match and case is ignored. The first match in the array is tapped and
        // ends the search, so of two clips sharing a name the later one is not reached.
        if (lower(clip->getObjectName()) != wanted && lower(clip->_name().value_or("")) != wanted)
            continue;
        // The layout is brought up to date before the clip's rectangle is read. The centre is
        // found in the scene view's coordinates, then converted because the touch is made on the
        // window.
        window->layoutIfNeeded();
        const Rect drawn = UIHOGScene::drawnRectInLayer(*clip, *scene->view());
        const Point centre = scene->view()->convertPointTo(drawn.center(), nullptr);
        SyntheticTouches touches(*window);
        touches.tap(centre);
        context.pump();
        return {};
    }
    return Status::failure("no touchable clip is named " + c.args[0]);
}

Value sceneState()
{
    auto manager = HOGManager::sharedInstance();
    // Stays an empty array, not null, when there is no mode or the mode is not a
    // GamePlayInterface.
    Value taps = Value::array();
    // The items found so far, by name.
    if (auto mode = std::dynamic_pointer_cast<GamePlayInterface>(manager->gameModeInstance())) {
        for (const auto& name : mode->foundItemNames())
            taps.append(Value(name));
    }
    return Value::dictionary(
        { { "mission", Value(manager->currentMissionId) }, { "scene", Value(manager->currentSceneName) },
            { "mode", Value::integer(manager->gameMode) }, { "playing", Value(manager->gameModeInstance() != nullptr) },
            { "loading", Value(manager->hogLoadingAnimationController() != nullptr) }, { "taps", taps },
            { "misses", Value::integer(UIHOGScene::sharedInstance()->missCount()) },
            { "viewMode", Value::integer(ViewManager::sharedInstance()->viewMode()) } });
}

} // namespace

Status ScenePlaySteps::playScene(const std::string& missionId)
{
    auto hog = HOGModel::shared();
    auto mission = hog ? hog->getMissionVO(std::atoi(missionId.c_str())) : nullptr;
    if (!mission || !mission->name)
        return Status::failure("no mission " + missionId);
    // The developer console where the build has one; elsewhere the same record without its cheats.
    auto console = std::dynamic_pointer_cast<SettingsMenuViewController>(
        ViewManager::sharedInstance()->settingsMenuController());
    // A true answer means the console took the command, and nothing more is done. Otherwise, or
    // with no console, the scene is started from the mission's own record below.
    if (console && console->runCommand("playScene:" + *mission->name))
        return {};
    // Each field has a fallback: without a scene record or its name the mission's name (tested
    // above), without a mid the id the script gave, and without a background path an empty URL.
    auto scene = mission->sceneRecord();
    IHOGStartup::sharedInstance()->startHOGScene(Value::dictionary({
        { "sceneName", Value(scene && scene->name ? *scene->name : *mission->name) },
        { "mid", Value(mission->mid.value_or(missionId)) },
        { "sceneURL", Value(scene && scene->background_path ? *scene->background_path : std::string()) },
    }));
    return {};
}

void ScenePlaySteps::attach(ScriptPlayer& player)
{
    player.registry().add(
        "play-scene", { "play-scene MID", checkPlayScene, [](ScriptContext& context, const ScriptCommand& c) {
                           Status started = playScene(c.args[0]);
                           // Pumps after a failed start too; the status is kept aside so that the
                           // step still answers it.
                           context.pump();
                           return started;
                       } });
    player.registry().add("scene-wait", { "scene-wait loading|playing|garden [within S]", checkWait, runWait });
    player.registry().add("tap-clip",
        { "tap-clip NAME",
            [](const ScriptCommand& c) { return c.args.size() == 1 ? Status() : Status::failure("takes one name"); },
            runTapClip });
    player.context().setStateProvider("scene", sceneState);
}

} // namespace tessaly
