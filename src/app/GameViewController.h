#pragma once

#include "foundation/DisplayLink.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "isoEngine/IGameViewController.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class IGamePlayUpdater;

// The single main screen: owns the garden's GL view, starts the start-up phases, and once the
// system is ready runs the render loop (a display link) and the game-play loop (a timer that ticks
// the building and wonder controllers). It also keeps the local copy of the server clock running
// and answers memory warnings.
class GameViewController : public ViewController, public IGameViewController, public ActionManagerDelegate {
public:
    static constexpr const char* kSystemReady = "system_ready";
    static constexpr const char* kUserDataUpdatedInEnteringForeground = "userDataUpdatedInEnteringForeground";
    static constexpr const char* kLaunchNewspaper = "LAUNCH_NEWSPAPER";
    static constexpr const char* kTutorialStepNotification = "TutorialStepNotification";
    static constexpr const char* kCloseSponsorPopup = "closesponsorpopup";
    static constexpr int kStartupActionId = 100100;
    static constexpr int kUserInfoActionId = 10021;
    static constexpr int kXPromoActionId = 1000;
    static constexpr double kGameplayInterval = 1.0;
    static constexpr double kTutorialGameplayInterval = 0.2;

    GameViewController();
    ~GameViewController() override;

    // The one main view controller, created on first use.
    static std::shared_ptr<GameViewController> sharedInstance();
    // Replaces the shared instance (the composition root and tests); returns the previous one.
    static std::shared_ptr<GameViewController> install(std::shared_ptr<GameViewController> controller);

    // ---- State other parts read
    bool isSystemReady() const { return m_isSystemReady; }
    bool isTutorialMode() const override { return m_isTutorialMode; }
    void setIsTutorialMode(bool on) { m_isTutorialMode = on; }
    bool stopGameLoading() const { return m_stopGameLoading; }
    void setStopGameLoading(bool on) { m_stopGameLoading = on; }
    bool refreashQuestLater() const { return m_refreashQuestLater; }
    void setRefreashQuestLater(bool on) { m_refreashQuestLater = on; }
    bool moveBuilding() const override { return m_moveBuilding; }

    // ---- Render loop
    void startGameLoop();
    void stopGameLoop();
    bool isRenderLoopRunning() const { return m_displayLinkAddedToRunLoop; }
    bool hasDisplayLink() const { return m_displayLink != nullptr; }
    int animationFrameInterval() const { return m_animationFrameInterval; }
    void setAnimationFrameInterval(int interval);

    // ---- Game-play loop
    void startGameplayLoop();
    void stopGameplayLoop();
    bool isGameplayLoopRunning() const { return m_gameplayTimer && m_gameplayTimer->isValid(); }
    double gameplayInterval() const { return m_gameplayTimer ? m_gameplayTimer->interval() : 0; }
    void addToGamplayQueue(std::shared_ptr<IGamePlayUpdater> object) override;
    void removeFromGameplayQueue(const std::shared_ptr<IGamePlayUpdater>& object) override;
    std::size_t gameplayQueueSize() const { return m_gameplayUpdateObjects.size(); }

    // ---- Start
    // Refreshes the user record ("user.getVO"); its completion posts
    // "userDataUpdatedInEnteringForeground".
    void updateUserInfo();
    void executionCompletedWithActionId(int actionId, const Value& object) override;

    // ---- Memory
    void didReceiveMemoryWarning() override;

protected:
    void render(DisplayLink& link);
    void gameplayTick();

    bool m_isSystemReady = false;
    bool m_isTutorialMode = false;
    bool m_stopGameLoading = false;
    bool m_refreashQuestLater = false;
    bool m_moveBuilding = false;

    int m_animationFrameInterval = 3;
    std::unique_ptr<DisplayLink> m_displayLink;
    bool m_displayLinkAddedToRunLoop = false;
    TimerRef m_gameplayTimer;
    std::vector<std::shared_ptr<IGamePlayUpdater>> m_gameplayUpdateObjects;
};

} // namespace tessaly
