#pragma once

#include "audio/SoundNames.h"
#include "foundation/MemberList.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "quests/CharacterConversationControllerDelegate.h"
#include "quests/IQuestListener.h"
#include "quests/QuestEventsDelegate.h"
#include "quests/QuestReminderPopUp.h"
#include "quests/QuestRewardPopUp.h"
#include "quests/QuestUIViewController.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/IQuestArrows.h"
#include "ui/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

class QuestManager;
class QuestObject;
class ServerSession;
class View;
class ViewManager;

// The active quests as a column of icons on the garden screen, and everything that follows a tap
// on them: the introduction dialogue, the reminder, the conclusion dialogue, the collect call and
// the reward popup, after which the quest goes. It plays the tap-me banners, hides and shows the
// icons for other screens, and draws the bouncing arrows with which quest popups point at parts
// of the screen. One per game session, on that session's view manager and quest manager; main
// thread only.
class QuestUIManager : public ActionManagerDelegate,
                       public CharacterConversationControllerDelegate,
                       public QuestEventsDelegate,
                       public IQuestListener,
                       public IQuestArrows,
                       public std::enable_shared_from_this<QuestUIManager> {
public:
    static constexpr const char* kArrowImage = "ArrowRight.png";
    static constexpr int kGardenArrowTag = 90001;
    static constexpr int kPopupArrowTag = 90002;
    static constexpr int kNormalMode = 8;
    static constexpr int kNeighbourGarden = 60002;
    static constexpr int kIntroType = 10000;
    static constexpr int kOutroType = 10001;
    static constexpr int kCollectActionId = 1010011;
    static constexpr int kMaxRegularIcons = 3;
    static constexpr int kMaxCrystalIcons = 1;
    static constexpr double kIconTop = 100;
    static constexpr double kIconStep = 90;
    static constexpr double kBannerInterval = 10;
    static constexpr double kArrowSeconds = 0.5;
    static constexpr double kArrowDistance = 10;

    // What the manager reads of the rest of the game; the composition root joins the real ones.
    // Without a hook the garden counts as the player's own, in normal mode with the drawer shut,
    // and icons keep their placeholder picture.
    struct Hooks {
        std::function<int()> currentMode;
        std::function<bool()> isBuildingDrawerVisible;
        // The social manager's garden ownership (60001 own, 60002 a neighbour's, 60003 switching).
        std::function<int()> gardenOwnershipState;
        // Streams a content picture to a delegate; answers the request, or null.
        QuestUIViewController::PictureStream streamImage;

        void listMembers(MemberList& list) const
        {
            list.required("currentMode", currentMode);
            list.required("isBuildingDrawerVisible", isBuildingDrawerVisible);
            list.required("gardenOwnershipState", gardenOwnershipState);
            list.required("streamImage", streamImage);
        }
    };

    static std::shared_ptr<QuestUIManager> sharedInstance();
    // The manager when one was made; never makes one.
    static std::shared_ptr<QuestUIManager> existingInstance();
    // The icons leave the screen and the banners stop (the manager's session ends).
    void removeQuestIcons();

    // The collect calls go through the game's server session; the icons, dialogues and popups go
    // on the view manager; the quests are the quest manager's.
    QuestUIManager(std::weak_ptr<ServerSession> server, Hooks hooks, std::weak_ptr<ViewManager> views,
        std::weak_ptr<QuestManager> quests);
    ~QuestUIManager() override;
    QuestUIManager(const QuestUIManager&) = delete;
    QuestUIManager& operator=(const QuestUIManager&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks& hooks() const { return m_hooks; }

    // ---- The icons
    // The quest manager's refresh: the icons anew, in front of the bars.
    void questsRefreshed(const SortedQuests& quests) override;
    bool outroDialogueOnScreen() const override { return isOutroDialogueShownNow; }
    void updateQuestUIManger(const SortedQuests& quests);
    void createQuestView(const SortedQuests& quests);
    void initializeQuestUI();
    void setQuestIconsVisibility(bool visible);

    // ---- Taps and their flows
    void handleQuestViewEvents(Control& sender, QuestUIViewController& icon) override;
    void showIntroDialogues(const std::shared_ptr<QuestObject>& quest);
    void showOutroDialogues(const std::shared_ptr<QuestObject>& quest) override;
    void showQuestReminderPopup(const std::shared_ptr<QuestObject>& quest);
    void showQuestRewardPopup(const std::shared_ptr<QuestObject>& quest);
    void questCollectServiceCall(const std::shared_ptr<QuestObject>& quest);
    void viewClosed(const Value& data, int type) override;
    void popupClosed(const std::string& className);
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // ---- Banners
    void startTapMeBannerAnimation();
    void updateTimer();
    void setTapMeBannerVisibility(bool visible);
    // The banners show when they are wanted and no popup stands over the garden: a popup would cut
    // a banner at its edge.
    void showBannersAsAllowed();

    // ---- Arrows
    void animateArrowBy(Point at, int direction, int repeatCount, View* parent, int tag) override;
    bool neighbourTabArrowWanted() const override { return showNeighborTabArrow4LuluQuest; }
    void setNeighbourTabArrowWanted(bool wanted) override { showNeighborTabArrow4LuluQuest = wanted; }
    void animationDidStop(const std::string& animationName, bool finished);

    std::vector<std::shared_ptr<QuestUIViewController>> questViewControllerArray;
    bool isOutroDialogueShownNow = false;
    TimerRef timer;
    int timerCount = 1;
    bool tapMeBannerShouldShow = true;
    bool anyQuestTappedOnce = false;
    bool showNeighborTabArrow4LuluQuest = false;
    std::shared_ptr<QuestObject> currentRewardQuestObject;

    // The icon whose banner plays next, and whether the entry animation has run.
    int bannerIndex() const { return m_bannerIndex; }
    bool iconsAnimated() const { return m_iconsAnimated; }
    // The quests whose collect call is on its way, held until its answer.
    std::size_t collectsPending() const { return m_collecting.size(); }

private:
    int currentMode() const;
    bool isBuildingDrawerVisible() const;
    void stopTimer();
    void playSound(const char* sound) const;
    // Opens the character dialogue on the garden layer with this manager as its delegate.
    void openDialogue(const Value& data, int type);

    std::weak_ptr<ServerSession> m_server;
    Hooks m_hooks;
    std::weak_ptr<ViewManager> m_views;
    std::weak_ptr<QuestManager> m_quests;
    int m_bannerIndex = 0;
    bool m_iconsAnimated = false;
    std::map<std::string, std::shared_ptr<QuestObject>> m_collecting;
    // Finished quests whose conclusion the player has read: a tap on their icon collects them.
    std::set<std::string> m_concluded;
    ObserverToken m_popupClosedObserver;
    ObserverToken m_popupShownObserver;
    ObserverToken m_popupQueueEmptyObserver;
};

} // namespace tessaly
