// The hint half of the scene's bottom bar: the basic hint with its spotlight and recharge, the
// three hint tools, their accounting and the idle arrow.
#include "hog/scene/HogBottomHudController.h"

#include "audio/SoundNames.h"
#include "hog/play/GamePlayInterface.h"
#include "hog/play/GogglesHintView.h"
#include "hog/play/HogSceneUpdateHintUsedAction.h"
#include "hog/play/OneItemHintView.h"
#include "hog/play/SceneProgressVO.h"
#include "hog/play/ShowOneItemHint.h"
#include "hog/play/UIFlashHintView.h"
#include "hog/play/UIThermoHintView.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBundleImage.h"
#include "hog/scene/ItemVO.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "hog/scene/UIMaskedView.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <random>

namespace tessaly {

namespace {

constexpr double kSpotlightTop = 56;
constexpr double kSpotlightHeight = 591;
constexpr double kDeviceLeft = 65; // the scene's left edge off the iPad
// The arrow's bob, in points and seconds: 4.5 runs of up and down at 0.3 s each way take 2.7 s.
// The half run leaves the arrow raised by kArrowRise, which the drop at the end takes back.
constexpr double kArrowRise = 8;
constexpr double kArrowStep = 0.3;
constexpr double kArrowRepeats = 4.5;
constexpr double kArrowDrop = 0.2;
constexpr const char* kSlotBasePad = "item_base.png";
constexpr const char* kSlotBase = "item_base_iphone.png";

// The three icons of one hint tool. A locked tool shows its locked icon whatever its stock.
struct ToolLook {
    const char* withStock;
    const char* withoutStock;
    const char* locked;
};
// Indexed by HintTool, which starts at 1, so entry 0 is an empty filler. The order must follow the
// enum: goggles, thermometer, flash.
constexpr ToolLook kLooks[] = { {}, { "icon_gog.png", "icon_gogDis.png", "icon_gogLocked.png" },
    { "icon_therm.png", "icon_thermDis.png", "icon_thermLocked.png" },
    { "hint_flash.png", "hint_flashDis.png", "hint_flashLocked.png" } };

// How many of a tool the player owns; without a user it is 0. A kind other than goggles or
// thermometer is read as the flash.
std::int32_t stockOf(ServerSession& server, int kind)
{
    auto user = server.user();
    if (!user)
        return 0;
    switch (kind) {
    case HogBottomHudController::kGoggles: return user->goggles();
    case HogBottomHudController::kThermometer: return user->thermometer();
    default: return user->flash();
    }
}

double sceneLeft()
{
    return ProgramSettings::isPadDevice() ? 0 : kDeviceLeft;
}

// Does nothing on an empty ref, so the end methods can run twice. Clearing the ref matters as
// well: disableHints reads a set ref as a hint still in progress.
void stop(TimerRef& timer)
{
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

// Touches only a dark scene that has its mask; in other scenes the call does nothing, so callers
// need not check the type.
void setMaskHidden(UIHOGScene& scene, bool hidden)
{
    if (scene.type == UIHOGScene::kTypeDark && scene.maskView())
        scene.maskView()->setHidden(hidden);
}

// The item's text as its slot shows it.
std::string slotText(const std::string& scene, const ItemVO& item)
{
    const std::string name = item.name.value_or("");
    if (name.empty())
        return {};
    // The lookup key is the name with ".beginner" added, so "lamp" is looked up as
    // "lamp.beginner". Without such a text the bare name is used.
    return UITextManager::getSceneItemText(scene, name + ".beginner").value_or(name);
}

// A function-local static, so the count outlives a single bar. onButtonHintClicked sets it to 0
// before each spotlight.
int& spotlightTicks()
{
    static int ticks = 0;
    return ticks;
}

} // namespace

int HogBottomHudController::spotlightTickCount()
{
    return spotlightTicks();
}

bool HogBottomHudController::sceneCheatOn() const
{
#ifdef TESSALY_DEVELOPER_BUILD
    auto game = m_scenes->server().model<GameModel>();
    return game && game->isSceneCheatEnabled;
#else
    return false;
#endif
}

void HogBottomHudController::bindHintActions()
{
    const std::pair<const char*, void (HogBottomHudController::*)()> actions[] = {
        { "onButtonHintClicked:", &HogBottomHudController::onButtonHintClicked },
        { "onGogglesHintClicked:", &HogBottomHudController::onGogglesHintClicked },
        { "onThermoHintClicked:", &HogBottomHudController::onThermoHintClicked },
        { "onFlashHintClicked:", &HogBottomHudController::onFlashHintClicked },
        { "buyGogglesButtonPressed:", &HogBottomHudController::buyGogglesButtonPressed },
        { "buyThermometersButtonPressed:", &HogBottomHudController::buyThermometersButtonPressed },
        { "buyFlashesButtonPressed:", &HogBottomHudController::buyFlashesButtonPressed },
    };
    // The pair's member is copied into the lambda by name because C++17 cannot capture a
    // structured binding directly. The lambda holds a plain this, so a binding is good only while
    // the controller lives.
    for (const auto& [name, member] : actions)
        action(name, [this, member = member](Control&) { (this->*member)(); });
}

std::shared_ptr<View> HogBottomHudController::sceneView() const
{
    return m_scenes->scene()->view();
}

// Null when the current mode is not a GamePlayInterface or has no progress yet. Callers then skip
// the record and let the hint run on.
std::shared_ptr<SpecialItemsVO> HogBottomHudController::playRecord() const
{
    auto play = std::dynamic_pointer_cast<GamePlayInterface>(m_scenes->coordinator()->gameModeInstance());
    if (!play || !play->sceneProgVO)
        return nullptr;
    return play->sceneProgVO->special_items_vo;
}

void HogBottomHudController::hintSetup()
{
    // Without a user the level is 0, below all three unlock levels, so the tools stay locked
    // unless the cheat is on. At level 12 the goggles (5) and thermometer (10) unlock and the
    // flash (15) does not.
    auto user = m_scenes->server().user();
    const int level = user ? user->level() : 0;
    if (btnHint)
        btnHint->setEnabled(true);
    const bool cheat = sceneCheatOn();
    for (int kind = kGoggles; kind <= kFlash; ++kind)
        m_enabledTools[kind] = cheat || level >= kToolUnlockLevel[kind];
    // Must come after the loop above, since it reads m_enabledTools to pick the icons.
    refreshToolButtons();
    // The idle arrow is started only in these three modes.
    const int mode = m_scenes->coordinator()->gameMode;
    if (mode == wireNumber(SceneMode::Standard) || mode == wireNumber(SceneMode::Flashlight)
        || mode == wireNumber(SceneMode::Paradox))
        startHintArrow();
}

// Redraws the tools from the stock and m_enabledTools, so it has to run after either changes.
// Count and buy button exclude each other: with stock the count shows, at 0 the buy button does.
void HogBottomHudController::refreshToolButtons()
{
    const bool pad = ProgramSettings::isPadDevice();
    const std::shared_ptr<Button> buttons[] = { nullptr, btnGoggle, btnTherm, btnFlash };
    const std::shared_ptr<Label> counts[] = { nullptr, goggleCountTxt, thermCountTxt, flashCountTxt };
    const std::shared_ptr<Button> buys[] = { nullptr, buyGoggles, buyThermometers, buyFlashes };
    for (int kind = kGoggles; kind <= kFlash; ++kind) {
        const std::int32_t stock = stockOf(m_scenes->server(), kind);
        if (const auto& button = buttons[kind]) {
            const bool enabled = m_enabledTools[kind];
            // The icon is set for the state the button is about to enter; set for the other state,
            // it would not be the one given for what is shown.
            const unsigned state = enabled ? ControlStateNormal : ControlStateDisabled;
            auto icon = HogBundleImage::named(
                enabled ? (stock != 0 ? kLooks[kind].withStock : kLooks[kind].withoutStock) : kLooks[kind].locked);
            if (pad)
                button->setImage(icon, state);
            else
                button->setBackgroundImage(icon, state);
            // Enabled depends on the unlock alone. An unlocked tool with no stock can still be
            // tapped, and canUseTool then opens the shop.
            button->setEnabled(enabled);
        }
        if (counts[kind]) {
            counts[kind]->setHidden(stock == 0);
            if (stock != 0)
                counts[kind]->setText(std::to_string(stock));
        }
        if (buys[kind])
            buys[kind]->setHidden(stock != 0);
    }
}

std::optional<Point> HogBottomHudController::chooseHintTarget()
{
    auto model = m_scenes->server().model<SceneModel>();
    if (!model)
        return std::nullopt;
    const auto valid = model->getValidItemsCurrentlySeeking();
    if (valid.empty())
        return std::nullopt;
    // The clock goes through a 64-bit integer first, because converting a double too large for 32
    // bits straight to uint32 is undefined. Whole seconds mean that two picks within one second
    // from the same list give the same item.
    const auto seed = static_cast<std::uint32_t>(static_cast<std::int64_t>(RunLoop::main().now()));
    const std::uint32_t draw = m_random ? m_random(seed) : static_cast<std::uint32_t>(std::minstd_rand(seed)());
    // The remainder keeps the index inside the list, which is not empty here. With seed 1 the
    // standard generator draws 48271; for five items 48271 % 5 is 1, the second item.
    const auto& item = valid[draw % valid.size()];
    if (!item)
        return std::nullopt;
    auto scene = m_scenes->scene();
    const auto& clips = scene->solidMovieClipArray();
    std::shared_ptr<MovieClip> target;
    // In Paradox the clip is looked up through the item's objectName and must still pass the item
    // match. In other modes the first matching clip in array order wins.
    if (m_scenes->coordinator()->gameMode == wireNumber(SceneMode::Paradox)) {
        auto twin = UIFlashHintView::visibleTwin(m_scenes->coordinator()->gameModeInstance(), item->objectName, clips);
        if (twin && GamePlayInterface::isItemVOInMovieClip(*item, *twin))
            target = twin;
    } else {
        for (const auto& clip : clips) {
            if (clip && GamePlayInterface::isItemVOInMovieClip(*item, *clip)) {
                target = clip;
                break;
            }
        }
    }
    if (!target || !scene->view())
        return std::nullopt;
    // Where the clip is drawn in the scene view, as the tap test sees it.
    const Rect drawn = UIHOGScene::drawnRectInLayer(*target, *scene->view());
    // The middle of the drawn rectangle: origin (100, 40) and size 60 by 20 give (130, 50).
    return Point { drawn.origin.x + drawn.size.width / 2, drawn.origin.y + drawn.size.height / 2 };
}

// Starts two timers that end apart: the spotlight, guarded by m_hintRunning, and the recharge,
// guarded by isOneHintEnabled. A new basic hint needs both to be over, while a tool needs only the
// spotlight gone.
void HogBottomHudController::onButtonHintClicked()
{
    if (m_hintRunning || !isOneHintEnabled)
        return;
    playClick();
    // The dark scene's mask is lifted while the spotlight is up; endSpotlight puts it back.
    setMaskHidden(*m_scenes->scene(), true);
    auto scene = m_scenes->scene();
    scene->zoomOut();
    stopHintArrow();

    // Made once, over the button's frame, and kept for later hints. endRecharge only hides it, so
    // each use initializes it again.
    if (!animationView && btnHint) {
        animationView = std::make_shared<ShowOneItemHint>(btnHint->frame(), btnHint->cornerRadius());
        if (btnHint->superview())
            btnHint->superview()->addSubview(animationView);
    }
    if (animationView) {
        animationView->initialize();
        animationView->setHidden(false);
    }
    // The timers hold the controller weakly: they do not keep it alive, and a tick after its end
    // does nothing.
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    stop(startDrawArcAnimationTimer);
    startDrawArcAnimationTimer = RunLoop::main().scheduleTimer(kRechargeTick, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->rechargeTick();
    });

    m_hintRunning = true;
    hintView = std::make_shared<OneItemHintView>(
        *m_scenes, Rect { { sceneLeft(), kSpotlightTop }, { ViewManager::screenWidthPoints(), kSpotlightHeight } });
    hintView->delegate = std::weak_ptr<MaskTouchDelegate>(scene);
    if (auto root = m_scenes->coordinator()->rootView())
        root->addSubview(hintView);
    // The target is in scene view coordinates and the spotlight sits in the root view, so the
    // point is converted. That is why hintView is added to the root first. A target also implies
    // that the scene has a view, as chooseHintTarget gives none without one.
    if (auto target = chooseHintTarget())
        hintView->setProgressValue(scene->view()->convertPointTo(*target, hintView.get()));

    // The basic hint has no stock to pay from; only the play record counts it, downwards.
    if (auto record = playRecord())
        record->hints -= 1;

    spotlightTicks() = 0;
    stop(hintTimer);
    hintTimer = RunLoop::main().scheduleTimer(kSpotlightTick, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->spotlightTick();
    });
    isOneHintEnabled = false;
    currentHintArrowCount = 0;
}

void HogBottomHudController::spotlightTick()
{
    // Ticks 1 to 51 only count and the 52nd ends the spotlight, so it lasts about 52 × 0.05 = 2.6
    // s.
    if (spotlightTicks() < kSpotlightTicks) {
        ++spotlightTicks();
        return;
    }
    endSpotlight();
}

// Frees m_hintRunning for the next tool but leaves isOneHintEnabled alone, since the recharge may
// still be drawing.
void HogBottomHudController::endSpotlight()
{
    stop(hintTimer);
    if (hintView) {
        hintView->removeFromSuperview();
        hintView.reset();
    }
    setMaskHidden(*m_scenes->scene(), false);
    m_hintRunning = false;
    currentHintArrowCount = 0;
}

void HogBottomHudController::rechargeTick()
{
    // The arc is redrawn while loop_count stays 0; the first tick that finds another value ends
    // the recharge. Without an animation view the first tick ends it, after 0.125 s.
    if (animationView && animationView->loop_count == 0) {
        animationView->redraw();
        return;
    }
    endRecharge();
}

void HogBottomHudController::endRecharge()
{
    stop(startDrawArcAnimationTimer);
    if (animationView)
        animationView->setHidden(true);
    if (btnHint)
        btnHint->setEnabled(true);
    isOneHintEnabled = true;
}

// The common gate of the three tools. On true it has already set m_hintRunning, so the caller must
// schedule the matching end method, or no further hint could start.
bool HogBottomHudController::canUseTool(int kind, std::int32_t stock)
{
    playClick();
    currentHintArrowCount = 0;
    // Tested before m_hintRunning, so tapping a tool without stock opens the shop even during
    // another hint. The cheat passes with no stock.
    if (stock <= 0 && !sceneCheatOn()) {
        openHintShop(kind);
        return false;
    }
    if (m_hintRunning)
        return false;
    m_scenes->scene()->zoomOut();
    m_hintRunning = true;
    return true;
}

void HogBottomHudController::onGogglesHintClicked()
{
    if (!canUseTool(kGoggles, stockOf(m_scenes->server(), kGoggles)))
        return;
    auto scene = m_scenes->scene();
    if (!goggleView) {
        goggleView = std::make_shared<GogglesHintView>(*m_scenes);
        goggleView->delegate = std::weak_ptr<MaskTouchDelegate>(scene);
        goggleView->initializeHint();
        if (scene->view())
            scene->view()->addSubview(goggleView);
    }
    goggleView->setHidden(false);
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    // Runs once after 12 s; endGoggles then drops the view and clears m_hintRunning.
    goggleHintTimer = RunLoop::main().performAfterDelay(kToolSeconds[kGoggles], [weak] {
        if (auto self = weak.lock())
            self->endGoggles();
    });
    accountToolUse(kGoggles);
}

void HogBottomHudController::endGoggles()
{
    if (goggleView) {
        // The highlights are reset through the view, so this must precede letting go of it.
        goggleView->resetMovieClipsHighLight();
        goggleView->removeFromSuperview();
        goggleView.reset();
    }
    stop(goggleHintTimer);
    m_hintRunning = false;
    currentHintArrowCount = 0;
}

void HogBottomHudController::updateHintObjects()
{
    // Prepares the goggles again for changed items while they are on; otherwise there is nothing
    // to update.
    if (goggleView)
        goggleView->initializeHint();
}

void HogBottomHudController::onThermoHintClicked()
{
    if (!canUseTool(kThermometer, stockOf(m_scenes->server(), kThermometer)))
        return;
    // All slots start blue; the view's callback then turns the near ones red.
    for (const auto& slot : slots())
        if (slot)
            slot->setBackgroundImage(thermoButtonBlueImage);
    // The controller owns thermoView, and the view is handed this callback. A strong reference in
    // it could make the two keep each other alive.
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    thermoView = std::make_shared<UIThermoHintView>(
        *m_scenes, UIThermoHintView::kFrame, [weak](const UIThermoHintView::NearItems& near) {
            if (auto self = weak.lock())
                self->updateButtonsForThermoHint(near);
        });
    if (auto view = sceneView())
        view->addSubview(thermoView);
    thermoView->updateView();
    thermoHintTimer = RunLoop::main().performAfterDelay(kToolSeconds[kThermometer], [weak] {
        if (auto self = weak.lock())
            self->endThermo();
    });
    accountToolUse(kThermometer);
}

// Matches by text, not by item: a slot is near when its title occurs inside a near item's text.
// The title "lamp" matches the text "red lamp", but "red lamp" does not match "lamp".
void HogBottomHudController::updateButtonsForThermoHint(const std::vector<std::shared_ptr<ItemVO>>& near)
{
    std::vector<std::string> texts;
    for (const auto& item : near)
        if (item)
            texts.push_back(slotText(m_scenes->coordinator()->currentSceneName, *item));
    for (const auto& slot : slots()) {
        if (!slot)
            continue;
        const std::string title = slot->titleForState(ControlStateNormal);
        // An empty slot is never near: every text contains the empty text.
        const bool isNear = !title.empty() && std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.find(title) != std::string::npos;
        });
        slot->setBackgroundImage(isNear ? thermoButtonRedImage : thermoButtonBlueImage);
    }
}

void HogBottomHudController::endThermo()
{
    stop(thermoHintTimer);
    if (thermoView) {
        thermoView->removeFromSuperview();
        thermoView.reset();
    }
    // Takes the slots back from red and blue to their plain background, which has its own picture
    // on the iPad.
    auto base = HogBundleImage::named(ProgramSettings::isPadDevice() ? kSlotBasePad : kSlotBase);
    for (const auto& slot : slots())
        if (slot)
            slot->setBackgroundImage(base);
    m_hintRunning = false;
    currentHintArrowCount = 0;
}

void HogBottomHudController::onFlashHintClicked()
{
    if (!canUseTool(kFlash, stockOf(m_scenes->server(), kFlash)))
        return;
    auto scene = m_scenes->scene();
    // Made afresh for each use, as endFlash drops it after 2 s.
    flashView = std::make_shared<UIFlashHintView>(
        *m_scenes, Rect { { sceneLeft(), UIFlashHintView::kTop }, UIFlashHintView::kSize });
    flashView->delegate = std::weak_ptr<MaskTouchDelegate>(scene);
    if (scene->view())
        scene->view()->addSubview(flashView);
    flashView->updateView();
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    flashHintTimer = RunLoop::main().performAfterDelay(kToolSeconds[kFlash], [weak] {
        if (auto self = weak.lock())
            self->endFlash();
    });
    accountToolUse(kFlash);
}

void HogBottomHudController::endFlash()
{
    stop(flashHintTimer);
    if (flashView) {
        flashView->removeFromSuperview();
        flashView.reset();
    }
    m_hintRunning = false;
    currentHintArrowCount = 0;
}

void HogBottomHudController::accountToolUse(int kind)
{
    // The cheat makes tools free: neither stock nor record changes and nothing is sent, so the
    // buttons need no redraw.
    if (sceneCheatOn())
        return;
    auto user = m_scenes->server().user();
    auto record = playRecord();
    switch (kind) {
    case kGoggles:
        if (user)
            user->setGoggles(user->goggles() - 1);
        if (record)
            record->goggles -= 1;
        break;
    case kThermometer:
        if (user)
            user->setThermometer(user->thermometer() - 1);
        if (record)
            record->thermometer -= 1;
        break;
    default:
        if (user)
            user->setFlash(user->flash() - 1);
        if (record)
            record->flash -= 1;
        break;
    }
    if (record) {
        // The record is taken now, encoded, so a queued request keeps these counts.
        m_scenes->server().actions()->execute<HogSceneUpdateHintUsedAction>(
            HogSceneUpdateHintUsedAction::kActionId, weak_from_this(), { .record = record->encode() });
        // Cleared only after encoding, so the next request carries just its own use. Starting from
        // 0, one use of the goggles sends -1 and leaves 0 again.
        record->flash = 0;
        record->thermometer = 0;
        record->goggles = 0;
    }
    // Last, so that a tool whose stock just fell to 0 changes its icon and shows its buy button.
    refreshToolButtons();
}

void HogBottomHudController::playClick() const
{
    // Silent when the view manager is gone or has no sound hook.
    if (auto views = m_views.lock(); views && views->hooks().playSound)
        views->hooks().playSound(sounds::kButtonClickYes);
}

void HogBottomHudController::openHintShop(int kind)
{
    auto views = m_views.lock();
    if (!views)
        return;
    views->showPopup(HintJamPopup::kClassName, views->popupLayer().get(), Value::dictionary({ { "kind", kind } }));
}

void HogBottomHudController::startHintArrow()
{
    // Drops an earlier timer, so a repeated hintSetup does not leave two timers counting at double
    // speed.
    stopHintArrow();
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    hintsArrowTimer = RunLoop::main().scheduleTimer(kArrowTick, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->hintArrowTick();
    });
}

void HogBottomHudController::stopHintArrow()
{
    if (_hintArrow)
        _hintArrow->setHidden(true);
    stop(hintsArrowTimer);
}

void HogBottomHudController::hintArrowTick()
{
    // During the tutorial the count is held at 0, so the idle time starts afresh once it is over.
    if (m_scenes->coordinator()->isTutorial()) {
        currentHintArrowCount = 0;
        return;
    }
    // Thirty ticks raise the count to 30 and the next one shows the arrow, about 31 s after the
    // last reset. The test is for equality, so a count set from outside must not exceed
    // kArrowIdleTicks.
    if (currentHintArrowCount != kArrowIdleTicks) {
        ++currentHintArrowCount;
        return;
    }
    if (_hintArrow)
        _hintArrow->setHidden(false);
    animateHintArrow();
    currentHintArrowCount = 0;
}

void HogBottomHudController::animateHintArrow()
{
    auto arrow = _hintArrow;
    if (!arrow)
        return;
    std::weak_ptr<ImageView> weakArrow = arrow;
    View::beginAnimations("hintArrow");
    View::setAnimationDuration(kArrowStep);
    View::setAnimationRepeatAutoreverses(true);
    View::setAnimationRepeatCount(kArrowRepeats);
    // Undoes the rise: a centre at y 100 goes to 92 and back to 100. Without it the arrow would
    // sit 8 points higher after each showing. The weak reference lets the arrow go away in the
    // meantime.
    View::setAnimationDidStop([weakArrow](const std::string&, bool, const Value&) {
        auto shown = weakArrow.lock();
        if (!shown)
            return;
        View::animate(kArrowDrop, [shown] {
            const Point c = shown->center();
            shown->setCenter({ c.x, c.y + kArrowRise });
        });
        shown->setHidden(true);
    });
    const Point c = arrow->center();
    arrow->setCenter({ c.x, c.y - kArrowRise });
    View::commitAnimations();
}

void HogBottomHudController::disableHints()
{
    // Must come before the buttons are disabled, because endRecharge enables btnHint again.
    if (startDrawArcAnimationTimer || !isOneHintEnabled)
        endRecharge();
    // Only for a spotlight in progress: endSpotlight clears m_hintRunning, which may belong to a
    // running tool. Such a tool is left to its own timer.
    if (hintView || hintTimer)
        endSpotlight();
    stopHintArrow();
    for (const auto& button : { btnHint, btnFlash, btnGoggle, btnTherm })
        if (button)
            button->setEnabled(false);
}

} // namespace tessaly
