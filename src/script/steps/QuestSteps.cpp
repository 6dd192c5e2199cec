/*
 * Reports the quest manager's contents to scripts as the "quests" member of the state. The attach
 * call registers questState as a function, so the shared manager is read when the state is asked
 * for and nothing is cached here. Each quest becomes a dictionary holding its list of actions, and
 * the two conclusion lists follow as plain quest ids.
 */
#include "script/steps/QuestSteps.h"

#include "quests/QuestManager.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"

namespace tessaly {

namespace {

// An introSteps of -1 means the intro steps are not loaded yet, while 0 means they are loaded and
// empty. The outro count has no such marker, so its 0 can't tell the two apart.
Value actionState(const ActionObject& action)
{
    return Value::dictionary({ { "sortOrder", Value(action.actionSortOrder) }, { "type", Value(action.actionType) },
        { "objectId", Value(action.objectId) }, { "completed", Value(action.completedCount) },
        { "value", Value(action.actionValue) }, { "intro", Value(action.showIntroIntersticial) },
        { "outro", Value(action.showOutroIntersticial) },
        { "introSteps",
            Value(action.isIntroInterestialsLoaded ? std::int64_t(action.introInterstitialsArray.size()) : -1) },
        { "outroSteps", Value(std::int64_t(action.outroInterstitialsArray.size())) },
        { "introShown", Value(action.isIntroInterstitialShown) } });
}

Value questIds(const std::vector<std::string>& ids)
{
    Value list = Value::array();
    for (const auto& id : ids)
        list.append(Value(id));
    return list;
}

Value questState()
{
    auto manager = QuestManager::sharedInstance();
    Value quests = Value::array();
    for (const auto& [qid, quest] : manager->questsDictionary) {
        Value actions = Value::array();
        for (const auto& [order, action] : quest->actionsDictionary)
            actions.append(actionState(*action));
        quests.append(Value::dictionary(
            { { "qid", Value(qid) }, { "name", Value(quest->questName) }, { "state", Value(quest->state) },
                { "complete", Value(quest->isCompleted) }, { "automatic", Value(quest->autoComplete) },
                { "priority", Value(quest->priority) }, { "actions", actions } }));
    }
    // The queue holds quest objects while the started list already holds ids, so the ids are
    // pulled out first and both lists go through questIds.
    std::vector<std::string> queued;
    for (const auto& quest : manager->questCompletedArray)
        queued.push_back(quest->questId);
    return Value::dictionary({ { "quests", quests }, { "conclusionQueue", questIds(queued) },
        { "conclusionsStarted", questIds(manager->questAlreadyCompletedArray) },
        { "refreshPending", Value(manager->refreash) } });
}

} // namespace

void QuestSteps::attach(ScriptPlayer& player)
{
    player.context().setStateProvider("quests", questState);
}

} // namespace tessaly
