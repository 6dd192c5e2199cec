/*
 * Lets a script start hidden-object scenes, wait for their phases, tap clips with synthetic
 * touches and open the garden's construction popups and drawer. Each step pairs an argument check
 * with a runner, and several runners index or unwrap what the check has already proved. Taps go
 * through window coordinates like a finger's: layout is brought up to date, a clip's drawn
 * rectangle is converted to window points, and the context is pumped after the touch so its
 * effects can be read. Progress is read from the shared scene coordinator and the running game
 * mode, which also feed the "scene" and "drawer" states.
 */
#include "script/steps/HogSceneSteps.h"

#include "AssetManager/SceneAssetManager.h"
#include "hog/play/GamePlayInterface.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/IHOGStartup.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneScrollView.h"
#include "hog/scene/UIHOGScene.h"
#include "hog/scene/UIMaskedView.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/StepWords.h"
#include "server/missions/HOGModel.h"
#include "server/vo/MissionVO.h"
#include "server/vo/SceneVO.h"
#include "shell/ViewManager.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

#include "foundation/StringUtils.h"
#include "hog/scene/CompleteAllConstructionPopup.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/StoryVO.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tessaly {

namespace {
void attachSceneStart(ScriptPlayer& player);
} // namespace

namespace {

constexpr double kDefaultWait = 60;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Needs both a game mode and no loading animation, so a mode that already exists behind the
// loading screen does not count as playing.
bool isPlaying()
{
    auto manager = HOGManager::sharedInstance();
    return manager->gameModeInstance() && !manager->hogLoadingAnimationController();
}

// The view mode alone is not enough: a game mode that still exists keeps this false.
bool isInGarden()
{
    return !HOGManager::sharedInstance()->gameModeInstance()
        && ViewManager::sharedInstance()->viewMode() == ViewManager::kViewModeGarden;
}

// Digits only, so an empty id, "-5" and "12a" are all refused before playScene converts the text
// with atoi.
Status checkPlayScene(const ScriptCommand& c)
{
    if (c.args.size() != 1 || c.args[0].empty()
        || !std::all_of(c.args[0].begin(), c.args[0].end(), [](unsigned char ch) { return std::isdigit(ch); }))
        return Status::failure("takes one mission id");
    return {};
}

// Accepts one phase name and an optional limit between 0 and 3600 seconds, as in "scene-wait
// playing within 90".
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
    // Unwrapped without a test because checkWait has parsed the same words with the same option
    // list. The two lists must stay alike.
    auto words = *StepWords::split(c, 0, { "within" });
    const std::string what = words.positional[0];
    std::function<bool()> done;
    if (what == "loading")
        done = [] { return HOGManager::sharedInstance()->hogLoadingAnimationController() != nullptr; };
    else if (what == "playing")
        done = isPlaying;
    else
        done = isInGarden;
    // The condition is polled by the context, and without "within" the wait is limited by
    // kDefaultWait.
    return context.waitUntil(done, words.option("within", kDefaultWait), "the scene " + what);
}

// Taps the first clip whose object name or own name matches, ignoring case. It neither scrolls nor
// checks that the clip is visible, and it succeeds once the touch is sent, whether or not the
// scene takes it as a find. Use tapListedOnce's path when a find has to be confirmed.
Status runTapClip(ScriptContext& context, const ScriptCommand& c)
{
    Window* window = context.window();
    if (!window)
        return Status::failure("there is no window yet");
    auto scene = UIHOGScene::sharedInstance();
    const std::string wanted = lower(c.args[0]);
    for (const auto& clip : scene->solidMovieClipArray()) {
        if (lower(clip->getObjectName()) != wanted && lower(clip->_name().value_or("")) != wanted)
            continue;
        // Pending layout is applied before measuring, since the touch point is computed from the
        // current positions of the views.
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

// How deep a view sits: a clip nested in another is tapped before its holder, which would carry it
// away when found.
int depthOf(const View& view)
{
    // Counts the holders above the view: a view without a superview gives 0, its child 1 and a
    // clip nested in that child 2.
    int depth = 0;
    for (const View* v = view.superview(); v; v = v->superview())
        ++depth;
    return depth;
}

// Scrolls the scene so a clip's middle is in the part of the scene a player sees: inside the scroll
// view and above the bottom bar, whose top is `barTop` in the window's points. Worked out in the
// scroll view's own points, which a phone shows scaled down; a clip already in sight stays put.
void bringIntoSight(ScrollView& zoom, const View& clip, double barTop, Window& window)
{
    Rect seen = zoom.bounds();
    const double barInZoom = zoom.convertPointFrom(Point { 0, barTop }, nullptr).y;
    // The visible height is cut only when the bar's top falls within the scroll view. Bounds from
    // 0 to 600 with the bar at 500 leave 500 points in sight, while a bar at or below 600 changes
    // nothing.
    if (barInZoom > seen.minY() && barInZoom < seen.maxY())
        seen.size.height = barInZoom - seen.minY();
    const Point middle = clip.convertPointTo(clip.bounds().center(), &zoom);
    // A margin of a tenth on each side keeps clips at the very edge from counting as in sight. For
    // a seen area of 1000 by 500 at the origin, the middle must lie within about 100 to 900 across
    // and 50 to 450 down.
    if (seen.insetBy(seen.width() * 0.1, seen.height() * 0.1).contains(middle))
        return;
    // Puts the clip's middle at the centre of the seen part. With a seen area of 1000 by 500, a
    // middle at (950, 300) gives the offset (450, 50). The layout that follows matters because the
    // caller measures the clip again right afterwards.
    zoom.setContentOffset({ middle.x - seen.width() / 2, middle.y - seen.height() / 2 });
    window.layoutIfNeeded();
}

// Taps the clips of the listed items, like a player would, until one tap is taken as a find:
// nested clips first; a clip out of sight (beside the screen or under the bottom bar) is first
// scrolled into it. Fails when no tap is taken.
Status tapListedOnce(ScriptContext& context)
{
    Window* window = context.window();
    if (!window)
        return Status::failure("there is no window yet");
    auto model = SceneModel::shared();
    auto mode = std::dynamic_pointer_cast<GamePlayInterface>(HOGManager::sharedInstance()->gameModeInstance());
    if (!model || !mode)
        return Status::failure("no scene is being played");
    auto scene = UIHOGScene::sharedInstance();
    auto bar = HogBottomHudController::getInstance();
    window->layoutIfNeeded();
    // The bar's top edge in window points, or the bottom of the play area when the bar is missing
    // or hidden. A play area starting at 40 with height 560 gives 600.
    const double barTop = bar && bar->view && !bar->view->isHidden()
        ? bar->view->convertPointTo(Point { 0, 0 }, nullptr).y
        : UIHOGScene::playRect().origin.y + UIHOGScene::playRect().size.height;
    std::vector<std::shared_ptr<MovieClip>> candidates;
    std::string names;
    // Names are gathered even for items without a usable clip, so the failure message shows what
    // was listed. One item can add several candidates, because every interactive, visible clip
    // with its object name is taken.
    for (const auto& item : model->getValidItemsCurrentlySeeking()) {
        names += " " + item->objectName;
        for (const auto& clip : scene->solidMovieClipArray())
            if (clip->isClipInteractionEnabled() && !clip->isHidden()
                && lower(clip->getObjectName()) == lower(item->objectName))
                candidates.push_back(clip);
    }
    // Deepest clips come first. The sort is stable, so clips at equal depth keep the order in
    // which the list and the scene gave them.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return depthOf(*a) > depthOf(*b); });
    // A find is recognised by this count growing after a tap, not by which clip was touched. The
    // tap therefore succeeds even if the touch lands on a different listed item.
    const std::size_t before = mode->foundItemNames().size();
    // Measured anew at each call, because scrolling or dragging the light can change where a clip
    // appears in the window.
    auto centreOf = [&](const MovieClip& clip) {
        return scene->view()->convertPointTo(UIHOGScene::drawnRectInLayer(clip, *scene->view()).center(), nullptr);
    };
    for (const auto& clip : candidates) {
        if (const auto& zoom = scene->zoomView())
            bringIntoSight(*zoom, *clip, barTop, *window);
        Point centre = centreOf(*clip);
        // In a dark scene only the lit square takes a tap: the finger first drags the light from
        // its middle onto the item, as a player does.
        if (const auto& mask = scene->maskView(); mask && !mask->isHidden() && mask->superview()) {
            // The lit square is in the mask's own coordinates, so its centre is converted to
            // window points for the drag, and the clip's centre is converted into the mask for the
            // containment test.
            const Rect lit = mask->clearSquare();
            const Point litCentre = mask->convertPointTo(lit.center(), nullptr);
            const Point clipInMask = mask->convertPointFrom(centre, nullptr);
            if (!lit.contains(clipInMask)) {
                SyntheticTouches(*window).drag(litCentre, centre);
                context.pump();
                window->layoutIfNeeded();
                // The earlier point may be stale after the drag, so the clip is measured again
                // before the tap.
                centre = centreOf(*clip);
            }
        }
        SyntheticTouches touches(*window);
        touches.tap(centre);
        context.pump();
        // Stops at the first find. A tap that was not taken falls through to the next candidate,
        // so one call can send several touches, and any misses they cause stay counted by the
        // scene.
        if (mode->foundItemNames().size() > before)
            return {};
    }
    return Status::failure(
        "no listed item could be tapped:" + names + (scene->isShowingTakeItEasyPopup ? " (take it easy)" : ""));
}

// Makes one find per round and lets the given time pass after each, the last included: "tap-listed
// 3 every 0.5" makes three finds and advances 1.5 seconds in all. The first round that finds
// nothing ends the step with its failure.
Status runTapListed(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *StepWords::split(c, 0, { "every" });
    // "all": until the list holds nothing more.
    const bool all = !words.positional.empty() && words.positional[0] == "all";
    // No word means one find. "all" is bounded at 1000 rounds, so the loop ends even if the list
    // keeps refilling.
    const int count = words.positional.empty() ? 1 : (all ? 1000 : std::atoi(words.positional[0].c_str()));
    const double every = words.option("every", 1.0);
    for (int i = 0; i < count; ++i) {
        auto model = SceneModel::shared();
        // With "all", an empty list or a vanished scene model is a normal end and the step
        // succeeds. With a fixed count the same situation reaches tapListedOnce and fails.
        if (all && (!model || model->getValidItemsCurrentlySeeking().empty()))
            break;
        if (Status tapped = tapListedOnce(context); !tapped)
            return tapped;
        if (Status moved = context.advance(every); !moved)
            return moved;
    }
    return {};
}

// "playing" here means only that a game mode exists, so it can be true together with "loading".
// That is looser than what "scene-wait playing" waits for.
Value sceneState()
{
    auto manager = HOGManager::sharedInstance();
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

// Tries the console command first and returns if the console accepts it. With no console, or when
// it refuses the command, the scene is started directly from a record built here. An unknown or
// nameless mission fails before either route.
Status HogSceneSteps::playScene(const std::string& missionId)
{
    auto hog = HOGModel::shared();
    auto mission = hog ? hog->getMissionVO(std::atoi(missionId.c_str())) : nullptr;
    if (!mission || !mission->name)
        return Status::failure("no mission " + missionId);
    // The developer console where the build has one; elsewhere the same record without its cheats.
    auto console = std::dynamic_pointer_cast<SettingsMenuViewController>(
        ViewManager::sharedInstance()->settingsMenuController());
    if (console && console->runCommand("playScene:" + *mission->name))
        return {};
    auto scene = mission->sceneRecord();
    // Each entry has a fallback: the mission's name for a missing scene name, the id as typed for
    // a missing mission id, and an empty string for a missing background path.
    IHOGStartup::sharedInstance()->startHOGScene(Value::dictionary({
        { "sceneName", Value(scene && scene->name ? *scene->name : *mission->name) },
        { "mid", Value(mission->mid.value_or(missionId)) },
        { "sceneURL", Value(scene && scene->background_path ? *scene->background_path : std::string()) },
    }));
    return {};
}

// Unlike playScene, this has no console route and goes straight to the coordinator. An unknown
// mission fails before the active friend is changed.
Status HogSceneSteps::playBlitz(const std::string& missionId, const std::string& friendUserId)
{
    auto hog = HOGModel::shared();
    auto mission = hog ? hog->getMissionVO(std::atoi(missionId.c_str())) : nullptr;
    if (!mission || !mission->name)
        return Status::failure("no mission " + missionId);
    // The round is played on the visited neighbour's account: the neighbour of that id, or a
    // record carrying the id when the list does not hold it.
    auto friends = FriendModel::sharedInstance();
    auto neighbour = friends->getNeighborByUserId(friendUserId);
    if (!neighbour) {
        neighbour = std::make_shared<NeighborVO>();
        neighbour->userId = friendUserId;
    }
    // The neighbour becomes the active friend before the round starts, so the start already finds
    // the right account set. It stays active after this function returns.
    friends->setActiveFriend(std::move(neighbour));
    auto scene = mission->sceneRecord();
    HOGManager::sharedInstance()->startHOGBlitzScene(Value::dictionary({
        { "sceneName", Value(scene && scene->name ? *scene->name : *mission->name) },
        { "mid", Value(mission->mid.value_or(missionId)) },
        { "sceneURL", Value(scene && scene->background_path ? *scene->background_path : std::string()) },
    }));
    return {};
}

void HogSceneSteps::attach(ScriptPlayer& player)
{
    player.registry().add("tap-listed",
        { "tap-listed [COUNT|all] [every S]",
            [](const ScriptCommand& c) -> Status {
                auto words = StepWords::split(c, 0, { "every" });
                if (!words)
                    return Status::failure(words.error());
                if (Status s = words->count(0, 1); !s)
                    return s;
                // The pause may be 0 to 60 seconds; at 0 the finds follow each other without added
                // time.
                return words->numberOption("every", 0, 60);
            },
            runTapListed });
    player.registry().add("play-blitz",
        { "play-blitz MID FRIEND_UID",
            [](const ScriptCommand& c) {
                return c.args.size() == 2 ? Status() : Status::failure("takes a mission id and a friend's user id");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                Status started = playBlitz(c.args[0], c.args[1]);
                context.pump();
                return started;
            } });
    player.registry().add(
        "play-scene", { "play-scene MID", checkPlayScene, [](ScriptContext& context, const ScriptCommand& c) {
                           Status started = playScene(c.args[0]);
                           context.pump();
                           return started;
                       } });
    player.registry().add("scene-wait", { "scene-wait loading|playing|garden [within S]", checkWait, runWait });
    player.registry().add("tap-clip",
        { "tap-clip NAME",
            [](const ScriptCommand& c) { return c.args.size() == 1 ? Status() : Status::failure("takes one name"); },
            runTapClip });
    player.context().setStateProvider("scene", sceneState);
    // A scene's archive unpacks on its own thread; play starts when it is in, and find times count
    // from there.
    player.context().addWorkProbe([] { return SceneAssetManager::sharedInstance()->runningUnpacks() > 0; });
    attachSceneStart(player);
}

// ---- SceneStart
namespace {

// The first `count` missions still locked, in the mission model's order.
std::vector<std::shared_ptr<MissionVO>> lockedMissions(std::size_t count)
{
    // Stays empty when a model is missing or nothing is locked, and may hold fewer than `count`
    // missions, so callers have to test for empty.
    std::vector<std::shared_ptr<MissionVO>> found;
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    auto missions = HOGModel::shared();
    if (!game || !missions)
        return found;
    for (const auto& story : missions->_stories()) {
        // A null story contributes an empty list. Because one side of the conditional is a
        // temporary, the whole result is a temporary vector, which the range loop keeps alive
        // until it ends.
        for (const auto& mission : story ? story->missionRecords() : std::vector<std::shared_ptr<MissionVO>> {}) {
            // The size test comes first, so once `count` missions are found the remaining ones are
            // passed over without asking the game model. Missions whose reputation is not above
            // zero are never offered.
            if (found.size() < count && mission && mission->reputation > 0
                && !game->isMissionUnlocked(intValueOf(Value(mission->mid.value_or("")))))
                found.push_back(mission);
        }
    }
    return found;
}

Status noArguments(const ScriptCommand& c)
{
    return c.args.empty() ? Status() : Status::failure("takes no arguments");
}

} // namespace

namespace {
void attachSceneStart(ScriptPlayer& player)
{
    ScriptStepRegistry& registry = player.registry();
    registry.add("scene-unlock-popup",
        { "scene-unlock-popup unlocked|finish",
            [](const ScriptCommand& c) {
                return c.args.size() == 1 && (c.args[0] == "unlocked" || c.args[0] == "finish")
                    ? Status()
                    : Status::failure("names unlocked or finish");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                const bool finish = c.args[0] == "finish";
                // "unlocked" asks for two missions but goes on with one if that is all there is;
                // only an empty result fails.
                auto missions = lockedMissions(finish ? 1 : 2);
                if (missions.empty())
                    return Status::failure("no locked mission");
                auto manager = HOGManager::sharedInstance();
                if (finish)
                    manager->showFinishAllConstructionAndUnlockScenes(missions);
                else
                    manager->showUnlockedScenesPopup(missions);
                context.pump();
                return Status();
            } });
    registry.add("finish-all-offer",
        { "finish-all-offer", noArguments, [](ScriptContext& context, const ScriptCommand&) {
             // Opened directly through the view manager, so an empty result from showPopup is the
             // one sign of failure. The other popups in this group go through the scene
             // coordinator and give no result to test.
             auto views = ViewManager::sharedInstance();
             if (!views->showPopup(CompleteAllConstructionPopup::kClassName, views->popupLayer().get()))
                 return Status::failure("the offer did not open");
             context.pump();
             return Status();
         } });
    registry.add("finish-all", { "finish-all", noArguments, [](ScriptContext& context, const ScriptCommand&) {
                                    // Nothing is returned by this call that the step could test,
                                    // so the step succeeds once the request has been made. A
                                    // script has to look at the state afterwards to learn the
                                    // outcome.
                                    HOGManager::sharedInstance()->sendFinishAllConstruction();
                                    context.pump();
                                    return Status();
                                } });
    registry.add("drawer-open",
        { "drawer-open TAB",
            [](const ScriptCommand& c) {
                // The text must parse as a number, which the runner then converts to an integer;
                // whether such a tab exists is not checked here.
                return c.args.size() == 1 && StepWords::number(c.args[0]) ? Status()
                                                                          : Status::failure("names a tab number");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                HOGManager::sharedInstance()->launchBuldingPanel(intValueOf(Value(c.args[0])));
                context.pump();
                return Status();
            } });
    registry.add("drawer-close", { "drawer-close", noArguments, [](ScriptContext& context, const ScriptCommand&) {
                                      HOGManager::sharedInstance()->closeBuildMenu();
                                      context.pump();
                                      return Status();
                                  } });
    player.context().setStateProvider("drawer", [] {
        auto manager = HOGManager::sharedInstance();
        return Value::dictionary(
            { { "visible", manager->isBuildingDrawerVisible() }, { "tab", manager->currentBuildingDrawerTab() } });
    });
}
} // namespace

} // namespace tessaly
