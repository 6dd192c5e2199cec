#pragma once

#include "foundation/Value.h"
#include "quests/IQuestDisplay.h"
#include "quests/IQuestListener.h"
#include "quests/IQuestStartup.h"
#include "quests/QuestObject.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/modelInterface/IQuestUpdater.h"
#include "server/modelInterface/IStoryQuests.h"
#include "server/player/QuestProgressIntake.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class MissionVO;
class QuestVO;
class ServerSession;

// The player's active quests: merges what the server sends (the start-up load and the progress
// record of every reply), keeps each quest's state, refreshes the quest display when the garden
// is idle, queues the conclusions of finished automatic quests, answers the scene coordinator's,
// the scene selection's and the score panel's questions about story quests, and runs the
// developer cheats. Main thread only.
class QuestManager : public IQuestStartup,
                     public IQuestUpdater,
                     public IStoryQuests,
                     public ActionManagerDelegate,
                     public std::enable_shared_from_this<QuestManager> {
public:
    static constexpr const char* kGetAllAvailableQuestsAction = "getAllAvailableQuestsAction";
    static constexpr const char* kCollectAction = "questCollectAction";
    static constexpr const char* kCheatV2Action = "CheatTriggerQuestV2Action";
    static constexpr const char* kCheatAction = "cheatTriggerQuestAction";
    static constexpr const char* kMockAction = "GetDummyQuestDataAction";
    static constexpr int kGetAllAvailableQuestsActionId = 1002;
    static constexpr int kCollectActionId = 1010011;
    static constexpr int kCheatV2ActionId = 1005;
    static constexpr int kCheatActionId = 1003;
    static constexpr int kMockActionId = 1004;
    static constexpr const char* kRegularQuests = "QuestRegular";
    static constexpr const char* kCrystalQuests = "QuestTC";
    static constexpr int kNoPriorityBound = 10000;

    static std::shared_ptr<QuestManager> sharedInstance();

    QuestManager();
    // A game session's manager: the game's server session (its models and actions), the game's
    // display, and the quest icons as its listener.
    QuestManager(std::weak_ptr<ServerSession> server, std::shared_ptr<IQuestDisplay> display,
        std::weak_ptr<IQuestListener> listener);

    const std::shared_ptr<IQuestDisplay>& display() const { return m_display; }
    std::shared_ptr<IQuestListener> listener() const { return m_listener.lock(); }
    void setDisplay(std::shared_ptr<IQuestDisplay> display) { m_display = std::move(display); }
    // The quest icons, held weakly: a new session makes new ones.
    void setListener(std::weak_ptr<IQuestListener> listener) { m_listener = std::move(listener); }

    // ---- From outside the subsystem
    // A reply's progress record: the player's values first, then the new quests and a refresh.
    void updateQuests(const Value& questVOs) override;
    void getAllAvailableQuests(StartupDone done) override;
    void refreashQuests() override;
    // Carries out a pending refresh when the garden is idle; answers whether one was pending.
    bool refreashQuestsManager();
    // The popup queue has emptied: a conclusion held back by a queued popup starts now, when the
    // garden is idle.
    void resumeConclusions();
    std::shared_ptr<ActionObject> hasIntroIntersticials(std::int32_t missionId) const;
    std::shared_ptr<ActionObject> showShowIntersticialsOutro(std::int32_t missionId) const;
    bool isAnyStoryQuestByMID(std::int32_t missionId) const override;
    int remainingNumberOfQuestForMission(const MissionVO& mission) const;
    std::optional<std::string> getActionIcon(const std::string& actionType) const;
    void questCheatV2ServiceCall(const std::string& questName);
    void questCheatServiceCall(const std::string& questName, int status);
    void questMockCheatServiceCall(const std::string& questName, int status);

    // ---- Inside the subsystem
    void updateQuestsWithArray(const std::vector<std::shared_ptr<QuestVO>>& records);
    void updateQuestObjectData(const QuestVO& record);
    void updateUserData(const Value& questVOs);
    void checkIfAnyQuestCompleted();
    void checkCompletedOutroDialogue();
    // "QuestRegular" and "QuestTC", each ascending by priority text.
    std::map<std::string, std::vector<std::shared_ptr<QuestObject>>> sortQuestBasedOnPrirority() const;
    std::shared_ptr<QuestObject> minimumPrirorityStoryQuest(std::int32_t missionId, bool skipCompleted) const;
    void updateQuestActionInterstitialsWithData(
        const Value& steps, const std::string& questId, const std::string& sortOrder, int type);
    // A collected quest's reward popup closed: the quest goes.
    void removeQuest(const std::string& questId);

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    std::map<std::string, std::shared_ptr<QuestObject>> questsDictionary;
    std::vector<std::shared_ptr<QuestObject>> questCompletedArray;
    std::map<std::string, std::string> actionTypeDictionary;
    std::vector<std::string> questAlreadyCompletedArray;
    bool refreash = false;

private:
    void initializeActionTypes();
    void runQuestAction(int actionId, const char* actionName, Value parameters);
    // The state a record gives its quest: complete, started, or as it was.
    static void applyRecordState(QuestObject& quest, const QuestVO& record);
    bool isGardenIdle() const;

    // The innermost open session's models and actions without one.
    std::weak_ptr<ServerSession> m_server;
    StartupDone m_questsLoaded;
    std::shared_ptr<IQuestDisplay> m_display;
    std::weak_ptr<IQuestListener> m_listener;
    QuestProgressIntake m_playerIntake;
};

} // namespace tessaly
