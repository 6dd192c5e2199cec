/*
 * Runs the bar below a hidden-object scene: its two layouts, the blitz countdown and the picture
 * that helps to find an item. The constructor registers outlets and actions, and build must follow
 * to load the layout before the bar is used. A tap on an item slot shows its picture and starts a
 * cool-down, whose worker thread posts every change of the views to the main loop. The blitz clock
 * runs on a main-loop timer, started by the hand's animation. Weak references and a shared stop
 * flag let the controller go while callbacks are still pending.
 */
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/SceneSession.h"

#include "foundation/ConsoleLog.h"
#include "hog/play/UIThermoHintView.h"
#include "hog/scene/HogBundleImage.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/UIHOGScene.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/effects/ClockView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/LayoutLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace tessaly {

namespace {

// The bar's lower edge lies at 647 + 121 = 768.
constexpr double kBarY = 647, kBarHeight = 121;
constexpr Size kPanelSize { 165, 168 };
// Half of the 165 by 168 panel, with 82.5 rounded down to a whole point.
constexpr Point kPictureCentre { 82, 84 };
constexpr double kCloseSide = 50;

// The current game session's.
std::shared_ptr<GameRulesVO> hudRules(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game ? game->gameRules : nullptr;
}

std::string upper(std::string text)
{
    // The unsigned type matters: toupper is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

void show(const std::shared_ptr<View>& view, bool visible)
{
    // Outlets stay null when the layout lacks them or fails to load, so the mode changes go
    // through these tolerant helpers.
    if (view)
        view->setHidden(!visible);
}

void setAlpha(const std::shared_ptr<View>& view, double alpha)
{
    if (view)
        view->setAlpha(alpha);
}

} // namespace

std::shared_ptr<HogBottomHudController> HogBottomHudController::getInstance()
{
    return SceneSession::answer([](SceneSession& scenes) { return scenes.bottomHud(); });
}

HogBottomHudController::HogBottomHudController(std::weak_ptr<ViewManager> views, SceneSession& scenes)
    : m_views(std::move(views))
    , m_scenes(&scenes)
{
    outlet("view", view);
    // Names and members are paired by position, so both lists must keep the same order.
    const char* slotNames[] = { "button11", "button12", "button13", "button21", "button22", "button23" };
    std::shared_ptr<Button>* slotMembers[] = { &button11, &button12, &button13, &button21, &button22, &button23 };
    for (int i = 0; i < 6; ++i) {
        outlet(slotNames[i], *slotMembers[i]);
    }
    outlet("_itemPanel", _itemPanel);
    outlet("_txtNumFound", _txtNumFound);
    outlet("_ftdInfoText", _ftdInfoText);
    outlet("_ftdStatusText", _ftdStatusText);
    outlet("_ftdBar", _ftdBar);
    outlet("_left_tab", _left_tab);
    outlet("_right_tab", _right_tab);
    outlet("_right_long_tab", _right_long_tab);
    outlet("_hinttext", _hinttext);
    outlet("_hintPanel", _hintPanel);
    outlet("btnHint", btnHint);
    outlet("btnGoggle", btnGoggle);
    outlet("btnTherm", btnTherm);
    outlet("btnFlash", btnFlash);
    outlet("goggleCountTxt", goggleCountTxt);
    outlet("thermCountTxt", thermCountTxt);
    outlet("flashCountTxt", flashCountTxt);
    outlet("buyGoggles", buyGoggles);
    outlet("buyThermometers", buyThermometers);
    outlet("buyFlashes", buyFlashes);
    outlet("_hintArrow", _hintArrow);
    outlet("showItemPicCountTxt", showItemPicCountTxt);
    outlet("showItemPicClockView", showItemPicClockView);
    outlet("blockView", blockView);
    outlet("_blitzTimer", _blitzTimer);
    outlet("hourHand", hourHand);
    outlet("_blitzTimerTxt", _blitzTimerTxt);
    outlet("_blitzTimerOverLay", _blitzTimerOverLay);
    outlet("_blitzTimerOverLayGreen", _blitzTimerOverLayGreen);
    // The sender's tag is the position in the list of items being sought.
    action("button_click:", [this](Control& sender) { button_click(sender.tag()); });
    bindHintActions();

    // The wait can be cut short: stopWorkers wakes it, and the predicate ends it at once when the
    // stop flag is already up. It uses this object's lock and condition, so no worker may outlive
    // the controller.
    m_sleeper = [this](std::chrono::microseconds step) {
        std::unique_lock guard(m_wakeLock);
        m_wake.wait_for(guard, step, [this] { return m_stopping->load(); });
    };
}

HogBottomHudController::~HogBottomHudController()
{
    stopWorkers();
}

void HogBottomHudController::stopWorkers()
{
    {
        // The flag is raised under the lock, so a worker cannot miss the wake-up between testing
        // the flag and falling asleep. Without it the join could last a whole step.
        std::lock_guard guard(m_wakeLock);
        m_stopping->store(true);
    }
    m_wake.notify_all();
    // Must come after the flag and the wake-up, or it would wait for the full cool-down.
    joinCooldownWorker();
}

void HogBottomHudController::joinCooldownWorker()
{
    // A joinable thread must be joined before it is destroyed, since destroying it otherwise ends
    // the program.
    for (auto& worker : m_workers) {
        if (worker.thread.joinable())
            worker.thread.join();
    }
    m_workers.clear();
}

void HogBottomHudController::reapFinishedWorkers()
{
    std::erase_if(m_workers, [](Worker& worker) {
        // Workers still running are kept. The done flag is a worker's last act, so joining a
        // finished one hardly waits and does not hold up the main loop.
        if (!worker.done->load())
            return false;
        if (worker.thread.joinable())
            worker.thread.join();
        return true;
    });
}

void HogBottomHudController::build()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view) {
        ConsoleLog::error(loaded ? std::string("the layout HogBottomHud has no view") : loaded.error());
        // An empty view stands in when the layout fails, so later code can use `view` without a
        // test. The other outlets may then be null.
        view = std::make_shared<View>(Rect {});
    }
    m_loaded = true;
    view->setFrame({ { 0, kBarY }, { ViewManager::screenWidthPoints(), kBarHeight } });
    setHogMode();
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    m_blitzStart = m_scenes->signals().blitzStarted.connect([weak] {
        if (auto self = weak.lock())
            self->startBlitzTimer();
    });
    m_hintRunning = false;
    const Rect clockFrame = showItemPicClockView ? showItemPicClockView->frame() : Rect {};
    m_clockView = std::make_shared<ClockView>(clockFrame);
    m_clockView->setAccessibilityIdentifier("itemPictureClock");
    // The drawn clock takes the frame and the parent of the layout's placeholder. Without a
    // placeholder it still exists, unattached, so the cool-down code need not test for it.
    if (showItemPicClockView && showItemPicClockView->superview())
        showItemPicClockView->superview()->addSubview(m_clockView);
    m_clockView->setHidden(true);
    const bool pad = ProgramSettings::isPadDevice();
    thermoButtonRedImage = HogBundleImage::named(pad ? "item_base_red.png" : "item_base_red_iphone.png");
    thermoButtonBlueImage = HogBundleImage::named(pad ? "item_base_blue.png" : "item_base_blue_iphone.png");
    ViewManager::setCustomFont(*view);
    if (_ftdInfoText)
        _ftdInfoText->setText(BasePanel::panelText(5, kLayoutName));
}

std::vector<std::shared_ptr<Button>> HogBottomHudController::slots() const
{
    return { button11, button12, button13, button21, button22, button23 };
}

void HogBottomHudController::setHogMode()
{
    // Any running countdown is stopped before its views are hidden. The normal layout shows the
    // hint panel, the count of found items and the short right tab.
    resetBlitzTimer();
    show(_blitzTimer, false);
    show(_blitzTimerTxt, false);
    show(_blitzTimerOverLay, false);
    show(_blitzTimerOverLayGreen, false);
    show(_hintPanel, true);
    show(_ftdStatusText, false);
    show(_ftdInfoText, false);
    show(_ftdBar, false);
    show(_left_tab, true);
    show(_right_tab, true);
    show(_right_long_tab, false);
    show(_txtNumFound, true);
    if (_hinttext)
        _hinttext->setText(BasePanel::panelText(3, kLayoutName));
    show(_itemPanel, true);
    show(_hintArrow, false);
}

void HogBottomHudController::setHogBlitzMode()
{
    // The counterpart of setHogMode: the clock replaces the hint panel and the long right tab
    // replaces the short one. The countdown itself waits for startBlitzTimer.
    resetBlitzTimer();
    show(_blitzTimer, true);
    show(_blitzTimerTxt, true);
    if (_blitzTimerTxt)
        _blitzTimerTxt->setText(std::to_string(kBlitzSeconds));
    // Both overlays are unhidden and their alpha decides which one is seen. Green starts at 0.7
    // and the other at 0, until blitzTick swaps them.
    show(_blitzTimerOverLay, true);
    setAlpha(_blitzTimerOverLay, 0);
    show(_blitzTimerOverLayGreen, true);
    setAlpha(_blitzTimerOverLayGreen, 0.7);
    show(_hintPanel, false);
    show(_ftdStatusText, false);
    show(_ftdInfoText, false);
    show(_ftdBar, false);
    show(_left_tab, true);
    show(_right_tab, false);
    show(_right_long_tab, true);
    show(_txtNumFound, false);
    if (_hinttext)
        _hinttext->setText(BasePanel::panelText(4, kLayoutName));
    show(_itemPanel, true);
    show(_hintArrow, false);
}

void HogBottomHudController::resetBlitzTimer()
{
    // The timer marks a running countdown. Without it there is nothing to undo, so repeated calls
    // do no harm.
    if (!m_clockTimer)
        return;
    if (hourHand)
        hourHand->layer().removeAllAnimations();
    m_clockTimer->invalidate();
    m_clockTimer.reset();
    setAlpha(_blitzTimerOverLay, 0);
    setAlpha(_blitzTimerOverLayGreen, 0.7);
}

void HogBottomHudController::startBlitzTimer()
{
    resetBlitzTimer();
    if (!hourHand)
        return;
    // One full turn of the hand lasts the whole blitz. The forward fill and keeping the animation
    // hold the hand at its end position.
    auto turn = BasicAnimation::withKeyPath("transform.rotation");
    turn->toValue = AnimValue(2 * std::numbers::pi);
    turn->duration = kBlitzSeconds;
    turn->repeatCount = 0;
    turn->fillMode = FillMode::Forwards;
    turn->removedOnCompletion = false;
    // The delegate's animationDidStart starts the number countdown, so the hand and the digits set
    // off together.
    turn->delegate = weak_from_this();
    hourHand->layer().addAnimation(*turn, kRotationKey);
}

void HogBottomHudController::animationDidStart(LayerAnimation&)
{
    // An earlier timer is stopped first, as two would count down at double speed.
    if (m_clockTimer)
        m_clockTimer->invalidate();
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    m_clockTimer = RunLoop::main().scheduleTimer(kBlitzTick, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->blitzTick();
    });
    counter = kBlitzSeconds;
}

void HogBottomHudController::blitzTick()
{
    // Tested before the decrement: the tick that turns 15 into 14 leaves green on, and the next
    // one swaps the overlays and shows 13.
    if (counter < 15) {
        setAlpha(_blitzTimerOverLay, 0.7);
        setAlpha(_blitzTimerOverLayGreen, 0);
    }
    --counter;
    // Zero stays on display for one tick. The following tick takes the counter to -1, sets it back
    // to 0 and ends the blitz.
    if (counter < 0) {
        counter = 0;
        // The timer is stopped before the signal goes out, so listeners find the countdown already
        // over.
        resetBlitzTimer();
        m_scenes->signals().blitzClockEnded.emit();
    }
    if (_blitzTimerTxt)
        _blitzTimerTxt->setText(std::to_string(counter));
}

void HogBottomHudController::reset_pic_hint()
{
    auto r = hudRules(m_scenes->server());
    // Without rules the allowance is 0, and button_click then ignores every tap.
    currentShowItemCount = r ? r->showItemPicCount : 0;
    if (showItemPicCountTxt)
        showItemPicCountTxt->setText("X" + std::to_string(currentShowItemCount));
    removePicturePanel();
}

void HogBottomHudController::removePicturePanel()
{
    // The pending slide-out is cancelled along with the panel, so it cannot fire later for a
    // picture that is gone.
    if (m_pictureStay) {
        m_pictureStay->invalidate();
        m_pictureStay.reset();
    }
    if (m_quickHintView) {
        m_quickHintView->removeFromSuperview();
        m_quickHintView.reset();
    }
}

void HogBottomHudController::button_click(int index)
{
    if (currentShowItemCount < 1)
        return;
    auto model = m_scenes->server().model<SceneModel>();
    if (!model || index < 0)
        return;
    const auto& seeking = model->itemsCurrentlySeeking();
    // A slot past the end of the list is an empty slot.
    if (std::size_t(index) >= seeking.size() || !seeking[std::size_t(index)])
        return;
    // Names are compared in upper case on both sides, so "Lamp" in the list finds "LAMP" in the
    // scene. The first matching clip wins.
    const std::string wanted = upper(seeking[std::size_t(index)]->objectName);
    if (wanted.empty())
        return;
    auto scene = m_scenes->scene();
    std::shared_ptr<MovieClip> found;
    for (const auto& clip : scene->solidMovieClipArray()) {
        if (upper(clip->getObjectName()) == wanted) {
            found = clip;
            break;
        }
    }
    // All the refusals come before the count is lowered, so a tap that shows nothing costs
    // nothing.
    if (!found || !found->image())
        return;

    removePicturePanel();
    auto sceneView = scene->view();
    const double sceneHeight = sceneView->bounds().size.height;
    const double barHeight = view->bounds().size.height;
    // With a scene 768 high and a bar of 121 the panel starts with its top at 652, just below the
    // bar's upper edge at 647.
    auto panel = std::make_shared<ImageView>(Rect { { 0, std::floor(sceneHeight - barHeight + 5) }, kPanelSize });
    panel->setImage(HogBundleImage::named(kPictureFrame));
    panel->setUserInteractionEnabled(true);
    panel->setAccessibilityIdentifier("itemPicturePanel");
    auto close = std::make_shared<Button>(Rect { { kPanelSize.width - 52, 2 }, { kCloseSide, kCloseSide } });
    close->setImage(HogBundleImage::named(kCloseImage));
    close->setAccessibilityIdentifier("itemPictureClose");
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    close->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock())
                self->close_hint_view();
        },
        ControlEventTouchUpInside);
    auto picture = std::make_shared<ImageView>(found->image());
    picture->setCenter(kPictureCentre);
    panel->addSubview(picture);
    panel->addSubview(close);
    sceneView->addSubview(panel);
    // Set before the animation starts, because the callbacks compare their panel with this member
    // to tell whether it is still the current one.
    m_quickHintView = panel;

    --currentShowItemCount;
    if (showItemPicCountTxt)
        showItemPicCountTxt->setText("X" + std::to_string(currentShowItemCount));

    startCooldown();
    auto r = hudRules(m_scenes->server());
    const double slide = r ? r->showItemPicAnimationDuration : 0;
    const double stay = r ? r->showItemPicTime : 0;
    std::weak_ptr<ImageView> weakPanel = panel;
    View::animate(
        slide, 0, 0,
        [panel, sceneHeight, barHeight] {
            // In the same example the centre rises to 768 - 121 - 78 = 569, which puts the panel's
            // lower edge at 653.
            panel->setCenter({ kPanelSize.width / 2, sceneHeight - barHeight - 78 });
        },
        [weak, weakPanel, stay](bool) {
            auto self = weak.lock();
            // A panel replaced during its slide must not start a stay timer, which would take the
            // place of the newer panel's.
            if (!self || weakPanel.lock() != self->m_quickHintView)
                return;
            self->m_pictureStay = RunLoop::main().performAfterDelay(stay, [weak, weakPanel] {
                if (auto me = weak.lock())
                    me->slidePanelOut(weakPanel);
            });
        });
}

void HogBottomHudController::slidePanelOut(std::weak_ptr<ImageView> weakPanel)
{
    auto panel = weakPanel.lock();
    // The panel may have been closed or replaced during the stay. Only the current one slides out.
    if (!panel || panel != m_quickHintView)
        return;
    auto r = hudRules(m_scenes->server());
    const double slide = r ? r->showItemPicAnimationDuration : 0;
    const double sceneHeight = panel->superview() ? panel->superview()->bounds().size.height : 0;
    const double barHeight = view->bounds().size.height;
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    View::animate(
        slide, 0, 0,
        [panel, sceneHeight, barHeight] {
            // Back down behind the bar: 768 - 121 + 90 = 737 for the centre, so the top ends at
            // 653.
            panel->setCenter({ kPanelSize.width / 2, sceneHeight - barHeight + 90 });
        },
        [weak, weakPanel](bool) {
            auto self = weak.lock();
            auto shown = weakPanel.lock();
            if (self && shown && shown == self->m_quickHintView)
                self->removePicturePanel();
        });
}

void HogBottomHudController::close_hint_view()
{
    removePicturePanel();
}

std::int64_t HogBottomHudController::cooldownMicroseconds(double seconds)
{
    // The server's figure, before it becomes a count: negative, not a number or beyond a day
    // reads as no cool-down.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxCooldownSeconds) {
        TRACE_LINE(kTraceWarn, "item picture cool-down {} s out of range: none", seconds);
        return 0;
    }
    // Fractions below a microsecond are dropped: 2.5 seconds become 2500000.
    return static_cast<std::int64_t>(seconds * 1000000);
}

void HogBottomHudController::startCooldown()
{
    m_clockView->setAngel(0);
    m_clockView->setNeedsDisplay();
    m_clockView->setHidden(false);
    // Stays up until endCooldown hides it again.
    show(blockView, true);
    auto r = hudRules(m_scenes->server());
    const auto total = cooldownMicroseconds(r ? r->showItemPicCooldownTime : 0);
    // Whole-number division, so the remainder is lost and the cool-down may end slightly early. A
    // total of 0 gives steps without any wait.
    const std::chrono::microseconds step(total / kCooldownSteps);
    std::weak_ptr<HogBottomHudController> weak = weak_from_this();
    std::shared_ptr<RunLoop> loop = RunLoop::mainShared();
    auto stopping = m_stopping;
    Sleeper sleeper = m_sleeper;
    // Finished workers are joined as new ones start; the destructor stops and joins the rest.
    reapFinishedWorkers();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The worker gets copies of the loop, the flag and the sleeper, and a weak reference to the
    // controller. It touches no view itself: each step is posted to the main loop.
    std::thread worker([weak, loop, stopping, sleeper, step, done] {
        for (int i = 0; i < kCooldownSteps && !stopping->load(); ++i) {
            loop->performOnMain([weak] {
                if (auto self = weak.lock())
                    self->advanceClock();
            });
            sleeper(step);
        }
        // Posted after a stop as well, where the weak pointer turns it into nothing if the
        // controller has gone.
        loop->performOnMain([weak] {
            if (auto self = weak.lock())
                self->endCooldown();
        });
        // Must remain the last statement, as reapFinishedWorkers joins on the main path once it is
        // set.
        done->store(true);
    });
    m_workers.push_back({ std::move(worker), std::move(done) });
}

void HogBottomHudController::advanceClock()
{
    // One unit for each step, so an uninterrupted cool-down takes the dial from 0 to
    // kCooldownSteps.
    m_clockView->setAngel(m_clockView->angel() + 1);
    m_clockView->setNeedsDisplay();
}

void HogBottomHudController::endCooldown()
{
    // Undoes what startCooldown showed. The angle is left as it is, since the next start sets it
    // to 0.
    m_clockView->setHidden(true);
    show(blockView, false);
}

} // namespace tessaly
