/*
 * Keeps the player's quests by id and carries them from the server's replies to the quest display.
 * Records are merged into questsDictionary first; a refresh then looks for finished automatic
 * quests, hands the sorted lists to the listener and starts at most one conclusion. A refresh that
 * meets a busy garden stays pending in refreash until refreashQuestsManager runs again while the
 * garden is idle. Quests move from questCompletedArray to questAlreadyCompletedArray as their
 * conclusions start, and a later check drops them from the dictionary.
 */
#include "quests/QuestManager.h"
#include "quests/QuestSession.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "quests/ActionInterstitialsGetTexts.h"
#include "quests/QuestCallAction.h"
#include "quests/QuestProgressVO.h"
#include "quests/QuestVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/vo/MissionVO.h"

#include <algorithm>

namespace tessaly {

namespace {

// The quest records of a reply's "dataVO".
std::vector<std::shared_ptr<QuestVO>> questRecordsOf(const Value& reply)
{
    return recordsOf<QuestVO>(reply["dataVO"]);
}

} // namespace

std::shared_ptr<IQuestStartup> IQuestStartup::sharedInstance()
{
    return QuestManager::sharedInstance();
}

std::shared_ptr<QuestManager> QuestManager::sharedInstance()
{
    return QuestSession::answer([](QuestSession& quests) { return quests.questManager(); });
}

QuestManager::QuestManager()
{
    initializeActionTypes();
}

QuestManager::QuestManager(
    std::weak_ptr<ServerSession> server, std::shared_ptr<IQuestDisplay> display, std::weak_ptr<IQuestListener> listener)
    : m_server(std::move(server))
    , m_display(std::move(display))
    , m_listener(std::move(listener))
{
    initializeActionTypes();
}

void QuestManager::initializeActionTypes()
{
    actionTypeDictionary = {
        { "1", "COMPLETE_SYM.png" },
        { "2", "ACHIEVE_SYM.png" },
        { "3", "PURCHASE_ITEMS_SYM.png" },
        { "8", "VISIT_NEIGHBOR_SYM.png" },
        { "9", "COMPLETE_SILVER_SYM.png" },
        { "10", "START_SYM.png" },
        { "11", "UPGRADE_SYM.png" },
        { "12", "UNLOCK_SYM.png" },
        { "17", "COMPLETE_GOLD_SYM.png" },
        { "18", "COMPLETE_PLATINUM_SYM.png" },
        { "19", "ACHIEVE_STARS_SYM.png" },
        { "20", "COMPLETE_BRONZE_SYM.png" },
        { "22", "UPGRADE_SYM.png" },
        { "23", "UPGRADE_SYM.png" },
        { "24", "UPGRADE_SYM.png" },
        { "25", "UPGRADE_SYM.png" },
    };
}

std::optional<std::string> QuestManager::getActionIcon(const std::string& actionType) const
{
    // The lookup goes by exact text: "8" finds its picture, while "08" or an unlisted type such as
    // "4" gives nullopt.
    auto found = actionTypeDictionary.find(actionType);
    if (found == actionTypeDictionary.end())
        return std::nullopt;
    return found->second;
}

// ---- Progress and merging

void QuestManager::updateQuests(const Value& questVOs)
{
    TRACE_SCOPE(kTraceInfo, "quest progress");
    if (!questVOs.isKeyed())
        return;
    // The player's values before the quests.
    updateUserData(questVOs);
    auto progress = recordFrom<QuestProgressVO>(questVOs);
    // The player's values are already taken over here; a reply without new quests just causes no
    // refresh.
    if (!progress || !progress->newQuests || progress->newQuests->empty())
        return;
    updateQuestsWithArray(*progress->newQuests);
    refreashQuests();
}

void QuestManager::updateUserData(const Value& questVOs)
{
    m_playerIntake.updateQuests(questVOs);
}

// Works in two passes: unknown quests are built at once, known ones are updated afterwards. An
// unknown id that comes twice in one batch is built from its first record and updated from the
// second.
void QuestManager::updateQuestsWithArray(const std::vector<std::shared_ptr<QuestVO>>& records)
{
    std::vector<std::shared_ptr<QuestVO>> known;
    for (const auto& record : records) {
        // A record whose id reads as the number 0 is skipped, so 0 can't be used as a quest's id.
        if (!record || intValue(record->qid.value_or("")) == 0)
            continue;
        const std::string qid = *record->qid;
        if (questsDictionary.contains(qid)) {
            known.push_back(record);
            continue;
        }
        questsDictionary[qid] = QuestObject::initWithQuestVO(*record, m_server);
        // Just built from this record: only its state can still move.
        applyRecordState(*questsDictionary[qid], *record);
    }
    for (const auto& record : known)
        updateQuestObjectData(*record);
}

// Updates a quest that is already kept; a record for an unknown id changes nothing and adds no
// quest.
void QuestManager::updateQuestObjectData(const QuestVO& record)
{
    auto found = questsDictionary.find(record.qid.value_or(""));
    if (found == questsDictionary.end())
        return;
    // The update must come first: applyRecordState reads completedCount from the quest's own
    // actions, which this call replaces.
    found->second->updateQuestData(record, m_server);
    applyRecordState(*found->second, record);
}

// A count above 0 wins over the actions. With count 0 and two actions completed 0 and 2 times, the
// second makes the quest started; with both at 0 the state stays as it was.
void QuestManager::applyRecordState(QuestObject& quest, const QuestVO& record)
{
    if (record.count > 0) {
        quest.state = QuestObject::kStateComplete;
        return;
    }
    for (const auto& action : record.action_vos.value_or(QuestVO::Actions {})) {
        // The record only names the actions to look at; the count itself is read from the quest's
        // own action under the same sort order.
        auto object = action ? quest.actionWithSortOrder(action->action_sort_order.value_or("")) : nullptr;
        if (object && object->completedCount > 0) {
            quest.state = QuestObject::kStateStarted;
            return;
        }
    }
}

// Only the dictionary entry goes: a conclusion waiting in questCompletedArray holds its own
// pointer to the quest.
void QuestManager::removeQuest(const std::string& questId)
{
    questsDictionary.erase(questId);
}

// ---- Refreshing

bool QuestManager::isGardenIdle() const
{
    // Without a display the garden counts as busy, so refreshes stay pending.
    // refreashQuestsManager relies on this when it uses m_display without a further check.
    return m_display && m_display->viewMode() == IQuestDisplay::kGardenView
        && m_display->currentMode() == IQuestDisplay::kNormalMode && !m_display->isBuildingDrawerVisible();
}

// Marks the refresh as pending and tries it at once; in a busy garden the mark is what keeps the
// request from being lost.
void QuestManager::refreashQuests()
{
    refreash = true;
    refreashQuestsManager();
}

bool QuestManager::refreashQuestsManager()
{
    if (!refreash)
        return false;
    if (!isGardenIdle()) {
        TRACE_LINE(kTraceInfo, "quest refresh waits for the idle garden");
        return true;
    }
    TRACE_SCOPE(kTraceInfo, "quest refresh");
    // Runs before the lists are built, so a quest whose conclusion was already shown is missing
    // from them, while one queued just now is still listed.
    checkIfAnyQuestCompleted();
    if (auto listener = m_listener.lock())
        listener->questsRefreshed(sortQuestBasedOnPrirority());
    // The energy popup gets its turn only when no conclusion is queued, so the two don't compete
    // for the screen.
    if (!questCompletedArray.empty())
        checkCompletedOutroDialogue();
    else
        m_display->showEnergyPopupFromHogToISO();
    refreash = false;
    return true;
}

// Sorts finished automatic quests two ways: those whose conclusion has not started are queued,
// those whose conclusion has are dropped. A quest needs the completed flag, the complete state and
// autoComplete together; a finished quest without autoComplete stays in the dictionary until
// removeQuest.
void QuestManager::checkIfAnyQuestCompleted()
{
    std::vector<std::string> concluded;
    for (const auto& [qid, quest] : questsDictionary) {
        if (!quest->isCompleted || quest->state != QuestObject::kStateComplete || !quest->autoComplete)
            continue;
        // A conclusion can wait through several refreshes; without this check each of them would
        // queue the quest again.
        const int id = intValue(qid);
        if (std::any_of(questCompletedArray.begin(), questCompletedArray.end(),
                [id](const auto& queued) { return intValue(queued->questId) == id; }))
            continue;
        if (std::find(questAlreadyCompletedArray.begin(), questAlreadyCompletedArray.end(), qid)
            != questAlreadyCompletedArray.end())
            concluded.push_back(qid); // its conclusion was shown: it goes
        else
            questCompletedArray.push_back(quest);
    }
    // Erased after the walk, because erasing the current entry inside the loop above would
    // invalidate the iterator it stands on.
    for (const auto& qid : concluded)
        questsDictionary.erase(qid);
}

void QuestManager::resumeConclusions()
{
    // Doesn't look at refreash: the refresh that queued the conclusion may have finished and
    // cleared the flag before the popups were gone.
    if (!questCompletedArray.empty() && isGardenIdle())
        checkCompletedOutroDialogue();
}

// Starts the conclusion at the front of the queue, one per call; the others wait for a later
// refresh or for resumeConclusions. While a dialogue is on screen or a popup is pending, the queue
// is left untouched, so nothing is lost.
void QuestManager::checkCompletedOutroDialogue()
{
    auto listener = m_listener.lock();
    if (questCompletedArray.empty() || (listener && listener->outroDialogueOnScreen()))
        return;
    // A dialogue never stands over a queued popup (a new level, a new scene): the conclusion
    // waits until the queue has emptied.
    if (m_display && m_display->isQueuedPopupPending()) {
        TRACE_LINE(kTraceInfo, "quest conclusion waits for the popup queue");
        return;
    }
    // The quest leaves the queue and is noted as shown before the listener is told, so a call that
    // comes back from the listener can't start the same conclusion twice. The local pointer keeps
    // the quest alive meanwhile.
    auto quest = questCompletedArray.front();
    questCompletedArray.erase(questCompletedArray.begin());
    questAlreadyCompletedArray.push_back(quest->questId);
    if (listener)
        listener->showOutroDialogues(quest);
}

// ---- Lookups

std::map<std::string, std::vector<std::shared_ptr<QuestObject>>> QuestManager::sortQuestBasedOnPrirority() const
{
    // Both names are entered up front, so the listener finds both lists even when one is empty.
    std::map<std::string, std::vector<std::shared_ptr<QuestObject>>> lists { { kRegularQuests, {} },
        { kCrystalQuests, {} } };
    auto hog = ServerSession::of(m_server).missions();
    for (const auto& [qid, quest] : questsDictionary) {
        // A quest counts as crystal when the missions model has a story under its stid; without a
        // model every quest lands in the regular list.
        const bool crystal = hog && hog->getTCStoryWithStid(intValue(quest->stid));
        lists[crystal ? kCrystalQuests : kRegularQuests].push_back(quest);
    }
    // Quests of equal priority text keep the dictionary's order, which goes by id as text: id "10"
    // comes before id "9".
    for (auto& [name, list] : lists)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->compare(*b); });
    return lists;
}

// Finds the story quest with the lowest priority number that has an action for the mission.
// Priorities are compared as numbers here, so 9 wins over 10, whereas the display lists put "10"
// before "9". On a tie the quest met first stays, and a priority of kNoPriorityBound or more is
// not chosen.
std::shared_ptr<QuestObject> QuestManager::minimumPrirorityStoryQuest(std::int32_t missionId, bool skipCompleted) const
{
    int bound = kNoPriorityBound;
    std::shared_ptr<QuestObject> chosen;
    for (const auto& [qid, quest] : questsDictionary) {
        if ((skipCompleted && quest->isCompleted) || !quest->isStoryQuest() || intValue(quest->priority) >= bound)
            continue;
        for (const auto& [order, action] : quest->actionsDictionary) {
            if (intValue(action->objectId) == missionId) {
                chosen = quest;
                bound = intValue(quest->priority);
                break;
            }
        }
    }
    return chosen;
}

// Only the one quest chosen for the mission is asked: when it has no unshown intro left, quests
// with higher priority numbers are not tried.
std::shared_ptr<ActionObject> QuestManager::hasIntroIntersticials(std::int32_t missionId) const
{
    auto quest = minimumPrirorityStoryQuest(missionId, true);
    if (!quest)
        return nullptr;
    for (const auto& [order, action] : quest->actionsDictionary)
        if (action->showIntroIntersticial && !action->isIntroInterstitialShown)
            return action;
    return nullptr;
}

std::shared_ptr<ActionObject> QuestManager::showShowIntersticialsOutro(std::int32_t missionId) const
{
    // Completed quests are let in, unlike for the intro, so a quest the server already counts as
    // completed can still give its outro.
    auto quest = minimumPrirorityStoryQuest(missionId, false);
    if (!quest)
        return nullptr;
    for (const auto& [order, action] : quest->actionsDictionary)
        if (action->showOutroIntersticial)
            return action;
    return nullptr;
}

// Looks at single actions within open story quests: an action for this mission that was completed
// before doesn't count, even while its quest is still open.
bool QuestManager::isAnyStoryQuestByMID(std::int32_t missionId) const
{
    for (const auto& [qid, quest] : questsDictionary) {
        if (quest->isCompleted || !quest->isStoryQuest())
            continue;
        for (const auto& [order, action] : quest->actionsDictionary)
            if (intValue(action->objectId) == missionId && action->completedCount == 0)
                return true;
    }
    return false;
}

// Takes the answer from a quest's name: the first quest whose name starts with the previous
// mission's name supplies the number after its last underscore. No previous mission or no matching
// quest gives 0.
int QuestManager::remainingNumberOfQuestForMission(const MissionVO& mission) const
{
    auto hog = ServerSession::of(m_server).missions();
    auto previous = hog ? hog->getPreviousMissionRespectToCurrentMission(mission) : nullptr;
    if (!previous)
        return 0;
    const std::string prefix = previous->name.value_or("");
    for (const auto& [qid, quest] : questsDictionary) {
        if (!quest->questName.starts_with(prefix))
            continue;
        // With "attic_quest_3" the cut falls before the 3, so the answer is 3; a name without an
        // underscore is read as a number whole.
        const auto cut = quest->questName.rfind('_');
        return intValue(cut == std::string::npos ? quest->questName : quest->questName.substr(cut + 1));
    }
    return 0;
}

// ---- Dialogues

void QuestManager::updateQuestActionInterstitialsWithData(
    const Value& steps, const std::string& questId, const std::string& sortOrder, int type)
{
    auto quest = questsDictionary.find(questId);
    auto action = quest == questsDictionary.end() ? nullptr : quest->second->actionWithSortOrder(sortOrder);
    // The quest may have left the dictionary while its dialogue was loading, for instance when a
    // cheat cleared it.
    if (!action) {
        TRACE_LINE(kTraceWarn, "dialogue of quest {} action {} dropped: no such action", questId, sortOrder);
        return;
    }
    // Type 1 stores the outro and type 0 the intro; another value stores nothing. Only the intro
    // has someone waiting for it.
    if (type == 1) {
        action->outroInterstitialsArray = steps;
    } else if (type == 0) {
        action->introInterstitialsArray = steps;
        action->isIntroInterestialsLoaded = true;
        // The steps and the loaded flag are set before the call, so the waiting scene finds them.
        // The delegate is cleared first, so it is told once, and one registered during the call is
        // kept.
        auto waiting = action->interestialsDelegate.lock();
        action->interestialsDelegate.reset();
        if (waiting)
            waiting->interestialsTextLoadedForActionObject(*action);
    }
}

// ---- Server calls

void QuestManager::runQuestAction(int actionId, const char* actionName, Value parameters)
{
    // Passes a weak pointer to itself, so that pointer doesn't keep the manager alive during a
    // call. The manager must be owned by a shared_ptr, otherwise the pointer is empty.
    ServerSession::of(m_server).actions()->executeActionId(
        actionId, actionName, weak_from_this(), std::move(parameters));
}

void QuestManager::getAllAvailableQuests(StartupDone done)
{
    // Stored before the call starts, so that even an immediate answer finds it.
    m_questsLoaded = std::move(done);
    runQuestAction(kGetAllAvailableQuestsActionId, kGetAllAvailableQuestsAction, Value());
}

void QuestManager::questCheatV2ServiceCall(const std::string& questName)
{
    // With the dictionary emptied, the records in the reply are built as new quests instead of
    // being merged into old ones.
    questsDictionary.clear();
    runQuestAction(kCheatV2ActionId, kCheatV2Action, Value::dictionary({ { "questName", toLowerAscii(questName) } }));
}

void QuestManager::questCheatServiceCall(const std::string& questName, int status)
{
    if (status != 0 && status != 1) {
        TRACE_LINE(kTraceWarn, "quest trigger cheat: status {} is neither 0 nor 1, nothing sent", status);
        return;
    }
    // Status 0 drops the kept quests and sends solo "0"; status 1 keeps them and sends solo "1".
    if (status == 0)
        questsDictionary.clear();
    runQuestAction(kCheatActionId, kCheatAction,
        Value::dictionary({ { "questName", toLowerAscii(questName) }, { "solo", status == 0 ? "0" : "1" } }));
}

void QuestManager::questMockCheatServiceCall(const std::string& questName, int status)
{
    static constexpr const char* kStatuses[] = { "start", "inprogress", "complete" };
    if (status < 1 || status > 3) {
        TRACE_LINE(kTraceWarn, "quest mock cheat: status {} is not 1, 2 or 3, nothing sent", status);
        return;
    }
    // The range check keeps the index within 0 to 2: status 1 sends "start", 3 sends "complete".
    // The quest name goes out as typed, without the lowercasing the other cheats do.
    runQuestAction(kMockActionId, kMockAction,
        Value::dictionary({ { "questName", questName }, { "status", kStatuses[status - 1] } }));
}

// Only the start-up load and the V2 cheat have their replies merged here; answers to other action
// ids are ignored.
void QuestManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId == kGetAllAvailableQuestsActionId) {
        // Merged without a refresh: the game's start refreshes once the garden is built.
        auto records = questRecordsOf(object);
        if (!records.empty())
            updateQuestsWithArray(records);
        TRACE_LINE(kTraceInfo, "{} quests after the start-up load", questsDictionary.size());
        // Reported even when the reply held no quests, so whoever started the load can go on.
        StartupDone::reportOnce(m_questsLoaded);
    } else if (actionId == kCheatV2ActionId) {
        updateQuestsWithArray(questRecordsOf(object));
        refreashQuests();
    }
}

bool QuestManager::executionFailedWithActionId(int actionId, const Value&)
{
    TRACE_LINE(kTraceErr, "quest call {} failed", actionId);
    return false;
}

} // namespace tessaly
