/*
 * Runs a hidden object play in which up to six button slots list the items to seek and found items
 * are replaced from a waiting set. initializeView matches the scene's clips to the items and sets
 * the counters. A tap goes through objectFoundInstance, which scores it, refills the slot and
 * starts the clip's flight to its button; when the flight stops, flightDidStop refreshes the
 * buttons and makes the new items' clips tappable. The list and the waiting set live in
 * SceneModel, where dummy items mark slots with nothing left to seek.
 */
#include "hog/play/StandardHOGGamePlay.h"

#include "foundation/NotificationCenter.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/ItemVO.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneItemsVO.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/Path.h"

#include <algorithm>
#include <cctype>

namespace tessaly {

namespace {

// Shared by the plays of the whole process to number animation keys. animateView reduces it modulo
// 1000 before use, so keys end in 0 to 999, while the counter can stand at 1000 between two
// flights.
int s_flights = 0;

// Gives the form in which names are looked up in itemsToFind. The lambda takes unsigned char
// because tolower is undefined for negative char values.
std::string playLowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string panelText(const char* key)
{
    return UITextManager::getPanelTextByKey(key, StandardHOGGamePlay::kBottomHudPanel).value_or("");
}

} // namespace

int StandardHOGGamePlay::flightCounter()
{
    return s_flights;
}

StandardHOGGamePlay::StandardHOGGamePlay(std::weak_ptr<ViewManager> views)
    : GamePlayInterface(std::move(views))
{
}

StandardHOGGamePlay::~StandardHOGGamePlay()
{
    // A clip still flying when the play goes leaves the root view with it.
    for (const auto& [weak, key] : m_flights)
        if (auto clip = weak.lock()) {
            // If removing the animation calls its onStop, the weak pointer to the play has already
            // expired, so flightDidStop does not change m_flights under this loop.
            clip->layer().removeAnimation(key);
            clip->removeFromSuperview();
        }
}

void StandardHOGGamePlay::initializeView()
{
    // Has to come first, because the HUD pointers are used below without a null check.
    wireHuds();
    if (hogBottomHud->_ftdInfoText)
        hogBottomHud->_ftdInfoText->setHidden(true);
    if (hogBottomHud->_ftdStatusText)
        hogBottomHud->_ftdStatusText->setHidden(true);
    computeScores();
    setValidMovieClips();
    // Counts the items listed now plus those waiting, without dummies. Six slots with one dummy
    // and 10 items waiting give 15.
    totalItems = 0;
    if (auto model = server().model<SceneModel>()) {
        for (const auto& item : model->itemsCurrentlySeeking())
            if (!SceneModel::isDummyItem(item))
                ++totalItems;
        totalItems += static_cast<std::int32_t>(model->itemsToFind().size());
    }
    updateCounters();
    if (hogTopHud->scoreText)
        hogTopHud->scoreText->setHidden(false);
    if (hogTopHud->scoreValue)
        hogTopHud->scoreValue->setHidden(false);
}

// Collects the clips that stand for a listed or waiting item. Clips of listed items become
// tappable at once; those of waiting items are just recorded, and updateBottomHudButtons enables
// them when their item reaches the list.
void StandardHOGGamePlay::setValidMovieClips()
{
    if (!validMovieClips.empty()) {
        TRACE_LINE(kTraceErr, "movie clips MUST not be initialized more than once");
        validMovieClips.clear();
    }
    auto model = server().model<SceneModel>();
    if (!model)
        return;
    for (const auto& clip : scenes().scene()->solidMovieClipArray()) {
        if (!clip)
            continue;
        for (const auto& item : model->itemsCurrentlySeeking()) {
            if (item && !SceneModel::isDummyItem(item) && isItemVOInMovieClip(*item, *clip)) {
                validMovieClips.push_back(clip);
                clip->setClipInteractionEnabled(true);
            }
        }
        const std::string& object = clip->getObjectName();
        if (!object.empty() && model->itemsToFind().contains(playLowerCase(object)))
            validMovieClips.push_back(clip);
    }
}

// Looks the title up under the current scene and falls back to the item's raw name when there is
// no text. An item without a name gets an empty title.
std::string StandardHOGGamePlay::itemTitle(const ItemVO& item) const
{
    const std::string name = item.name.value_or("");
    if (name.empty())
        return {};
    const std::string& scene = coordinator()->currentSceneName;
    return UITextManager::getSceneItemText(scene, name + "." + kItemTextKey).value_or(name);
}

// Slots past the end of the list are blanked but not hidden; hiding is left to
// updateBottomHudButtons.
void StandardHOGGamePlay::updateBottomHud()
{
    auto model = server().model<SceneModel>();
    const std::size_t listed = model ? model->itemsCurrentlySeeking().size() : 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto button = getSelectedButtonInstance(slot);
        if (!button)
            continue;
        if (static_cast<std::size_t>(slot) < listed) {
            const auto& item = model->itemsCurrentlySeeking()[slot];
            button->setTitle(item ? itemTitle(*item) : std::string());
            button->setHidden(false);
        } else {
            button->setTitle(std::string());
        }
    }
}

// Slots 0 to 2 are button11 to button13 and slots 3 to 5 are button21 to button23, so slot 4 is
// button22. Another index is logged and gives null, which callers must check.
std::shared_ptr<Button> StandardHOGGamePlay::getSelectedButtonInstance(int slot) const
{
    auto bottom = hogBottomHud ? hogBottomHud : scenes().bottomHud();
    switch (slot) {
    case 0: return bottom->button11;
    case 1: return bottom->button12;
    case 2: return bottom->button13;
    case 3: return bottom->button21;
    case 4: return bottom->button22;
    case 5: return bottom->button23;
    default: TRACE_LINE(kTraceErr, "this should never hit"); return nullptr;
    }
}

void StandardHOGGamePlay::updateCounters()
{
    const std::string lead = panelText("1");
    const std::string tail = panelText("2");
    const std::string full = lead + " " + std::to_string(objectFound) + " / " + std::to_string(totalItems) + " " + tail;
    if (hogBottomHud && hogBottomHud->_txtNumFound) {
        std::string text = full;
        // The phone's narrow bar shows the bare count, in the same figures the iPad's does: no
        // English word between them.
        if (!ProgramSettings::isPadDevice())
            text = std::to_string(objectFound) + " / " + std::to_string(totalItems);
        hogBottomHud->_txtNumFound->setText(text);
        hogBottomHud->_txtNumFound->setHidden(false);
    }
    if (hogTopHud && hogTopHud->txtNumFound) {
        hogTopHud->txtNumFound->setText(full);
        hogTopHud->txtNumFound->setHidden(true);
    }
}

// Removes the returned item from the model's waiting set, although the method itself is const.
// Null means nothing is waiting.
std::shared_ptr<ItemVO> StandardHOGGamePlay::takeNextWaitingItem() const
{
    auto model = server().model<SceneModel>();
    if (!model || model->itemsToFind().empty())
        return nullptr;
    auto& waiting = model->itemsToFind();
    // The record's order keeps refills the same from play to play.
    if (const auto& record = model->sceneItemsVO()) {
        for (const auto& item : record->items) {
            if (!item)
                continue;
            auto found = waiting.find(playLowerCase(item->objectName));
            // Comparing the pointers too makes sure the entry is this very item and not another
            // one with the same lower-case name.
            if (found != waiting.end() && found->second == item) {
                waiting.erase(found);
                return item;
            }
        }
    }
    // Reached when no record item matched. The pointer is copied before erase, which destroys the
    // entry holding it.
    auto first = waiting.begin();
    auto item = first->second;
    waiting.erase(first);
    return item;
}

// Handles a tap on a clip; x and y are where its flight starts. A clip that matches no listed item
// is ignored. The slot is refilled in the model at once, but the new title and clip wait for
// updateBottomHudButtons, which runs when a flight ends.
void StandardHOGGamePlay::objectFoundInstance(const std::string&, const std::shared_ptr<MovieClip>& clip, int x, int y)
{
    TRACE_LINE(kTraceInfo, "one scene object touched...self:{}, viewObj:{}, from_x={}, from_y={}",
        static_cast<const void*>(this), clip ? clip->_name().value_or("") : std::string(), x, y);
    auto model = server().model<SceneModel>();
    if (!clip || !model || !acceptsTaps())
        return;
    auto& seeking = model->itemsCurrentlySeeking();
    int slot = -1;
    for (std::size_t i = 0; i < seeking.size(); ++i) {
        if (seeking[i] && !SceneModel::isDummyItem(seeking[i]) && isItemVOInMovieClip(*seeking[i], *clip)) {
            slot = static_cast<int>(i);
            break;
        }
    }
    if (slot < 0)
        return;
    const auto item = seeking[slot];
    updateScoreAt(x, y);
    recordFind(*item);
    clip->setClipInteractionEnabled(false);
    if (hogBottomHud)
        hogBottomHud->setCurrentHintArrowCount(0);
    ++objectFound;
    updateCounters();
    auto next = takeNextWaitingItem();
    // A dummy keeps the emptied slot in place, so the other items keep their indexes and buttons.
    seeking[slot] = next ? next : SceneModel::getDummyItem();
    // Runs after the refill, so that the new item counts as sought, and before animateView, which
    // moves the clip to the root view.
    keepSoughtItemsInPlace(*clip);
    animateView(clip, x, y, slot);
    if (coordinator()->isTutorial() && clip->getObjectName() == kTutorialClip)
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, 9 }, { names::kStepModeKey, 1 } }));
    if (std::all_of(seeking.begin(), seeking.end(), [](const auto& entry) { return SceneModel::isDummyItem(entry); }))
        listEnded();
}

void StandardHOGGamePlay::listEnded()
{
    endPlay(kSaveDelay);
}

// A found clip can contain clips of items still to be found. They would fly off and vanish with
// it, so they are moved to its parent at the same spot.
void StandardHOGGamePlay::keepSoughtItemsInPlace(MovieClip& found) const
{
    auto model = server().model<SceneModel>();
    View* holder = found.superview();
    if (!model || !holder)
        return;
    // A copy, because addSubview below takes views out of the found clip while the loop runs.
    const auto nestedViews = found.subviews();
    for (const auto& view : nestedViews) {
        auto nested = std::dynamic_pointer_cast<MovieClip>(view);
        if (!nested || nested->isHidden())
            continue;
        bool sought = false;
        for (const auto& item : model->itemsCurrentlySeeking())
            sought = sought || (item && !SceneModel::isDummyItem(item) && isItemVOInMovieClip(*item, *nested));
        for (const auto& [name, item] : model->itemsToFind())
            sought = sought || (item && isItemVOInMovieClip(*item, *nested));
        if (!sought)
            continue;
        // Converted while the nested clip is still inside the found one, whose coordinates its
        // centre uses. If the found clip sits unscaled at (100, 50), a centre of (10, 20) becomes
        // (110, 70).
        const Point centre = found.convertPointTo(nested->center(), holder);
        holder->addSubview(nested);
        nested->setCenter(centre);
    }
}

void StandardHOGGamePlay::animateView(const std::shared_ptr<MovieClip>& clip, int x, int y, int slot)
{
    s_flights %= 1000;
    Point target { 0, kButtonRowOffset };
    // The target is the button's lower right corner, moved down by kButtonRowOffset and cut to
    // whole points: x 20.5 with width 80 gives 100.
    if (auto button = getSelectedButtonInstance(slot)) {
        const Rect frame = button->frame();
        target = { static_cast<double>(static_cast<int>(frame.origin.x + frame.size.width)),
            static_cast<double>(static_cast<int>(frame.origin.y + kButtonRowOffset + frame.size.height)) };
    }
    // Sets the resting position before animating. Once the finished animation is removed the layer
    // shows this value, and without it the clip would jump back.
    clip->setCenter(target);
    const Point start { static_cast<double>(x), static_cast<double>(y) };
    Path path;
    path.moveTo(start);
    // A quadratic curve whose control point is the start, as a cubic.
    path.curveTo(start,
        Point { target.x + (start.x - target.x) * 2.0 / 3.0, target.y + (start.y - target.y) * 2.0 / 3.0 }, target);
    auto flight = KeyframeAnimation::withKeyPath("position");
    flight->path = path;
    flight->duration = kFlightSeconds;
    flight->fillMode = FillMode::Forwards;
    flight->removedOnCompletion = true;
    std::weak_ptr<GamePlayInterface> weak = weak_from_this();
    std::weak_ptr<MovieClip> weakClip = clip;
    flight->onStop = [weak, weakClip, slot](LayerAnimation&, bool) {
        auto self = std::static_pointer_cast<StandardHOGGamePlay>(weak.lock());
        auto flown = weakClip.lock();
        if (self && flown)
            self->flightDidStop(flown, slot);
    };
    if (auto root = coordinator()->rootView())
        root->addSubview(clip);
    // Numbered so that flights in the air together have distinct keys. The key is kept with the
    // clip in m_flights so the destructor can remove the right animation.
    const std::string key = kFlightKey + std::to_string(s_flights);
    clip->layer().addAnimation(*flight, key);
    m_flights.emplace_back(clip, key);
    ++s_flights;
}

void StandardHOGGamePlay::flightDidStop(const std::shared_ptr<MovieClip>& clip, int slot)
{
    std::erase_if(m_flights, [&](const auto& entry) { return entry.first.lock() == clip; });
    flipButton(slot);
    clip->setHidden(true);
    // The root view outlives the play: a found clip left on it would keep its scene's clips and
    // picture bank (both backgrounds) for as long as the process runs, one scene more each play.
    clip->removeFromSuperview();
    updateBottomHudButtons(slot);
}

void StandardHOGGamePlay::flipButton(int slot)
{
    auto button = getSelectedButtonInstance(slot);
    if (!button)
        return;
    View::beginAnimations(kFlipAnimation);
    View::setAnimationDuration(kFlipSeconds);
    View::setAnimationTransition(ViewAnimationTransition::FlipFromLeft, button.get(), true);
    button->setAlpha(1.0);
    View::commitAnimations();
}

// Goes through the whole list, not just the slot that landed, so refills from other flights get
// their title and clip here as well. A button is hidden only if its own slot landed and now holds
// a dummy, so a clip still flying keeps its target button visible.
void StandardHOGGamePlay::updateBottomHudButtons(int slot)
{
    playSound(kFlipSound);
    auto model = server().model<SceneModel>();
    if (!model)
        return;
    const auto& seeking = model->itemsCurrentlySeeking();
    for (std::size_t i = 0; i < seeking.size(); ++i) {
        auto button = getSelectedButtonInstance(static_cast<int>(i));
        const bool dummy = SceneModel::isDummyItem(seeking[i]);
        if (static_cast<int>(i) == slot && dummy) {
            TRACE_LINE(kTraceInfo, "Hiding item={} at index={}", seeking[i]->name.value_or(""), i);
            if (button)
                button->setHidden(true);
        } else if (!dummy) {
            TRACE_LINE(kTraceInfo, "Button name={}. Enabling interaction", seeking[i]->name.value_or(""));
            if (button)
                button->setTitle(itemTitle(*seeking[i]));
            for (const auto& clip : validMovieClips) {
                if (isItemVOInMovieClip(*seeking[i], *clip)) {
                    clip->setClipInteractionEnabled(true);
                    TRACE_LINE(kTraceInfo, "movieClip={}, enabledInteraction={}", clip->_name().value_or(""), 1);
                    break;
                }
            }
        }
    }
}

void StandardHOGGamePlay::showSceneComplete(const Value& dataVO)
{
    if (const auto& dark = scenes().scene()->darkView())
        dark->setHidden(true);
    // Falls through to the garden both when there is no view manager and when the panel could not
    // be shown.
    if (!views() || !views()->show<FinalScorePanelController>({ .progress = recordFrom<ProgressStatusVO>(dataVO) })) {
        // Without a score panel to close, the player would stay in the ended scene.
        TRACE_LINE(kTraceErr, "no {} to show the result: back to the garden", FinalScorePanelController::kClassName);
        coordinator()->hideHOGScene();
    }
}

} // namespace tessaly
