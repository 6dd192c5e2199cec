#pragma once

#include "audio/SoundNames.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Signal.h"
#include "foundation/Value.h"
#include "hog/play/HintJamPopup.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "ui/Animation.h"
#include "ui/LayoutOwner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaly {

class SceneSession;

class Button;
class Image;
class ImageView;
class Label;
class View;
class ClockView;
class GogglesHintView;
class ItemVO;
class OneItemHintView;
class SpecialItemsVO;
class ShowOneItemHint;
class UIFlashHintView;
class UIThermoHintView;
class ViewManager;

// The scene's bottom bar: six item slots, the found counter, the hint area, the item pictures
// with their cooldown clock, and the blitz clock. One controller for the program.
class HogBottomHudController : public LayoutOwner,
                               public LayerAnimationDelegate,
                               public ActionManagerDelegate,
                               public std::enable_shared_from_this<HogBottomHudController> {
public:
    static constexpr const char* kLayoutName = "HogBottomHud";
    static constexpr const char* kPictureFrame = "scene_hint_frame165x168.png";
    static constexpr const char* kCloseImage = "x_out_function.png";
    static constexpr const char* kRotationKey = "rotationAnimation";
    static constexpr int kBlitzSeconds = 60;
    static constexpr int kCooldownSteps = 360;
    static constexpr double kMaxCooldownSeconds = 86400;
    // The rules' cool-down in microseconds; a figure out of range (negative, not a number, more
    // than a day) is none.
    static std::int64_t cooldownMicroseconds(double seconds);
    static constexpr double kBlitzTick = 0.99;

    // How the cooldown worker waits one step (its own thread); the real one can be woken early.
    using Sleeper = std::function<void(std::chrono::microseconds)>;

    static std::shared_ptr<HogBottomHudController> getInstance();

    // The bar's clicks sound, and its hint shop opens, through the view manager; it reaches the
    // scene, the coordinator and the game through the session that made it.
    HogBottomHudController(std::weak_ptr<ViewManager> views, SceneSession& scenes);
    ~HogBottomHudController() override;

    void setHogMode();
    void setHogBlitzMode();
    void resetBlitzTimer();
    void startBlitzTimer();
    void reset_pic_hint();
    void button_click(int slot);
    void close_hint_view();
    // ---- Hints (HogBottomHudControllerHints.cpp)
    static constexpr double kSpotlightTick = 0.05;
    static constexpr int kSpotlightTicks = 51;
    static constexpr double kRechargeTick = 0.125;
    static constexpr double kArrowTick = 1.0;
    static constexpr int kArrowIdleTicks = 30;
    enum HintTool { kGoggles = 1, kThermometer = 2, kFlash = 3 };
    static constexpr double kToolSeconds[] = { 0, 12, 12, 2 };
    static constexpr int kToolUnlockLevel[] = { 0, 5, 10, 15 };
    // One draw of the target pick, seeded with the clock's whole seconds.
    using RandomSource = std::function<std::uint32_t(std::uint32_t seed)>;

    void hintSetup();
    void disableHints();
    bool isHintRunning() const { return m_hintRunning; }
    void setHintRunning(bool on) { m_hintRunning = on; }
    void setCurrentHintArrowCount(int count) { currentHintArrowCount = count; }
    void updateHintObjects();
    void updateButtonsForThermoHint(const std::vector<std::shared_ptr<ItemVO>>& near);
    void onButtonHintClicked();
    void onGogglesHintClicked();
    void onThermoHintClicked();
    void onFlashHintClicked();
    void buyGogglesButtonPressed() { openHintShop(kGoggles); }
    void buyThermometersButtonPressed() { openHintShop(kThermometer); }
    void buyFlashesButtonPressed() { openHintShop(kFlash); }
    void executionCompletedWithActionId(int, const Value&) override { }
    bool executionFailedWithActionId(int, const Value&) override { return true; }
    void setRandomSource(RandomSource source) { m_random = std::move(source); }
    // The spotlight's target for the sought items now, in the scene view; none without a match.
    std::optional<Point> chooseHintTarget();
    // The scene cheat (developer builds only): every tool unlocked and free.
    bool sceneCheatOn() const;

    bool isOneHintEnabled = true;
    int currentHintArrowCount = 0;
    std::shared_ptr<ShowOneItemHint> animationView;
    std::shared_ptr<OneItemHintView> hintView;
    std::shared_ptr<GogglesHintView> goggleView;
    std::shared_ptr<UIThermoHintView> thermoView;
    std::shared_ptr<UIFlashHintView> flashView;
    TimerRef hintTimer, startDrawArcAnimationTimer, goggleHintTimer, thermoHintTimer, flashHintTimer, hintsArrowTimer;
    // The spotlight's tick count, one for the program.
    static int spotlightTickCount();

    void animationDidStart(LayerAnimation& animation) override;

    // The cooldown worker's sleep (tests); and waiting for the workers to finish their steps (tests).
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void joinCooldownWorker();

    std::shared_ptr<View> view;
    std::shared_ptr<Button> button11, button12, button13, button21, button22, button23;
    std::shared_ptr<View> _itemPanel;
    std::shared_ptr<Label> _txtNumFound, _ftdInfoText, _ftdStatusText;
    std::shared_ptr<ImageView> _ftdBar, _left_tab, _right_tab, _right_long_tab;
    std::shared_ptr<Label> _hinttext;
    std::shared_ptr<View> _hintPanel;
    std::shared_ptr<Button> btnHint, btnGoggle, btnTherm, btnFlash;
    std::shared_ptr<Label> goggleCountTxt, thermCountTxt, flashCountTxt;
    std::shared_ptr<Button> buyGoggles, buyThermometers, buyFlashes;
    std::shared_ptr<ImageView> _hintArrow;
    std::shared_ptr<Label> showItemPicCountTxt;
    std::shared_ptr<ImageView> showItemPicClockView;
    std::shared_ptr<View> blockView;
    std::shared_ptr<View> _blitzTimer;
    std::shared_ptr<ImageView> hourHand;
    std::shared_ptr<Label> _blitzTimerTxt;
    std::shared_ptr<View> _blitzTimerOverLay, _blitzTimerOverLayGreen;

    // The slots in index order (tag i).
    std::vector<std::shared_ptr<Button>> slots() const;
    int currentShowItemCount = 0;
    int counter = 0;
    const std::shared_ptr<ImageView>& quickHintView() const { return m_quickHintView; }
    const std::shared_ptr<ClockView>& clockView() const { return m_clockView; }
    const TimerRef& clockTimer() const { return m_clockTimer; }
    bool isLoaded() const { return m_loaded; }
    // The slot backgrounds the thermometer switches between.
    std::shared_ptr<Image> thermoButtonRedImage, thermoButtonBlueImage;

private:
    // The session stops the cooldown worker as the bar leaves with it.
    friend class SceneSession;
    void build();
    void playClick() const;
    void bindHintActions();
    void refreshToolButtons();
    void openHintShop(int kind);
    bool canUseTool(int kind, std::int32_t stock);
    void accountToolUse(int kind);
    std::shared_ptr<SpecialItemsVO> playRecord() const;
    void spotlightTick();
    void endSpotlight();
    void rechargeTick();
    void endRecharge();
    void startHintArrow();
    void stopHintArrow();
    void hintArrowTick();
    void animateHintArrow();
    void endGoggles();
    void endThermo();
    void endFlash();
    std::shared_ptr<View> sceneView() const;
    RandomSource m_random;
    bool m_enabledTools[4] = {};
    void blitzTick();
    void startCooldown();
    void advanceClock();
    void endCooldown();
    void removePicturePanel();
    void slidePanelOut(std::weak_ptr<ImageView> panel);

    std::weak_ptr<ViewManager> m_views;
    // The session that made the bar and holds it.
    SceneSession* m_scenes;
    bool m_loaded = false;
    bool m_hintRunning = false;
    std::shared_ptr<ImageView> m_quickHintView;
    std::shared_ptr<ClockView> m_clockView;
    TimerRef m_clockTimer;
    TimerRef m_pictureStay;
    SignalConnection m_blitzStart;
    Sleeper m_sleeper;
    void reapFinishedWorkers();
    void stopWorkers();

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> m_workers;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
};

} // namespace tessaly
