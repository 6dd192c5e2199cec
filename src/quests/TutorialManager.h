#pragma once

#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/SharedNames.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class ITutorialHost;
class QuestObject;
class ServerSession;
class View;
class ViewManager;
struct Notification;

// The first-run tutorial: a script of steps 0 to 30, each with a show action and a clean-up action.
// It draws nothing by itself; the features the player touches post "TutorialStepNotification"
// with {"TutorialStep", "StepMode"} (0 show, 1 clean up; numbers or texts) and the manager runs
// the step's action. It acts only while the main view controller is in tutorial mode, saves the
// player's stage at six points of the script and keeps three flags about the tutorial building
// for the process. One per game session, on that session's view manager, made before the first
// post.
class TutorialManager : public ActionManagerDelegate, public std::enable_shared_from_this<TutorialManager> {
public:
    static constexpr int kShowMode = 0;
    static constexpr int kCleanUpMode = 1;
    static constexpr int kFirstStep = 0;
    static constexpr int kLastStep = 30;
    // The step placing the tutorial building, and the popover its accept button is in.
    static constexpr int kPlacementStep = 22;
    static constexpr const char* kPlacementPopover = "PlacementPopover";
    // The tutorial's quest button in the garden layer (step 16).
    static constexpr int kQuestButtonTag = 420;
    static constexpr int kReadyBuildingTag = 421;

    static std::shared_ptr<TutorialManager> sharedInstance();
    // The manager when one was made; never makes one (features that only read the flags).
    static std::shared_ptr<TutorialManager> existingInstance();

    // The steps reach the game through its server session (the player, the rules, the stage
    // calls); their popups, bubbles and overlays go on the view manager's layers.
    TutorialManager(std::weak_ptr<ServerSession> server, std::weak_ptr<ViewManager> views);
    ~TutorialManager() override;
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;

    // What the manager asks of the rest of the game; the composition root joins the real one.
    // Without a host, steps that need the game do nothing beyond tracing.
    void setHost(std::weak_ptr<ITutorialHost> host) { m_host = std::move(host); }
    std::shared_ptr<ITutorialHost> host() const { return m_host.lock(); }

    // The step a stored stage resumes at. A stage without a row of its own resumes where the
    // script can go on: below 10 at the start, 17 or more at the last step, whose popup ends it.
    static int resumeStepForStage(int stage);
    // A stage saved after the tutorial building was bought ("15") resumes while it rises: the
    // building and its second placement belong to the run before, and the wait's overlay lets
    // touches through to the garden as it did there.
    void resumeAfterPurchase();
    // Every stage below the rules' last one can be resumed.
    static bool canResumeAt(int stage) { return true; }

    // ---- Dispatch
    void TutorialStepNotificationObserver(const Notification& notification);
    void TutorialStepObserverLocal(const Value& info);
    void ShowTutorialStep(int step);
    void CleanUpTutorialStep(int step);
    // The quest button of step 16: the overlay leaves, step 17 shows.
    void questButtonPressed();

    // The stage saves start without a delegate; nothing to do here.
    void executionCompletedWithActionId(int actionId, const Value& object) override;

    // ---- State
    int currentTutorialStep() const { return m_currentTutorialStep; }
    void setCurrentTutorialStep(int step) { m_currentTutorialStep = step; }
    bool primaryAnubisStamped() const { return m_primaryAnubisStamped; }
    void setPrimaryAnubisStamped(bool on) { m_primaryAnubisStamped = on; }
    bool secondAnubisHandled() const { return m_secondAnubisHandled; }
    void setSecondAnubisHandled(bool on) { m_secondAnubisHandled = on; }
    bool primaryAnubisReady() const { return m_primaryAnubisReady; }
    void setPrimaryAnubisReady(bool on) { m_primaryAnubisReady = on; }
    // The tutorial building's construction is due and its tap-to-finish popover is on the garden
    // layer. The first time the building becomes ready and its popover is tagged: once the
    // second statue has been dealt with the tutorial cleans up step 24, otherwise the placement
    // popover (when up) and the overlay come to the front. Later, the tagged popover, the overlay
    // and the bubble come to the front, in that order.
    void tutorialBuildingDue(View& gardenLayer, View& tapToFinishView, View* placementPopover);
    // The stages this run has started to save, in order (the script player's record).
    const std::vector<std::string>& savedStages() const { return m_savedStages; }

    // The local quests of steps 18 and 29, not registered with the quest manager.
    static std::shared_ptr<QuestObject> tutorialQuest(ServerSession& server);
    static std::shared_ptr<QuestObject> tutorialRewardQuest();

private:
    void dispatch(const Value& info);
    void showNext(int step);
    void saveStage(const char* stage);
    void showBubbleStep(int step);
    void showOverlayStep(int step);
    void addQuestButton(View& layer);
    void endTutorial();

    std::weak_ptr<ServerSession> m_server;
    std::weak_ptr<ViewManager> m_views;
    std::weak_ptr<ITutorialHost> m_host;
    int m_currentTutorialStep = 0;
    bool m_primaryAnubisStamped = false;
    bool m_secondAnubisHandled = false;
    bool m_primaryAnubisReady = false;
    bool m_resumedAfterPurchase = false;
    std::vector<std::string> m_savedStages;
};

} // namespace tessaly
