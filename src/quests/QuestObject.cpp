/*
 * Builds a quest from a server record and brings it up to date with later ones. Both ways share
 * copyFields. A new quest also loads its texts and starts in state new; an update leaves both
 * alone and replaces only the actions and rewards that the newer record lists.
 */
#include "quests/QuestObject.h"

#include "foundation/StringUtils.h"
#include "quests/QuestVO.h"
#include "server/WireKinds.h"
#include "server/texts/UITextManager.h"

namespace tessaly {

std::string questText(const std::string& key)
{
    return UITextManager::getQuestTextByKey(key).value_or(key);
}

std::shared_ptr<QuestObject> QuestObject::initWithQuestVO(const QuestVO& record, std::weak_ptr<ServerSession> server)
{
    auto quest = std::make_shared<QuestObject>();
    quest->questId = record.qid.value_or("");
    quest->questName = record.name.value_or("");
    quest->loadText(record);
    quest->copyFields(record);
    for (const auto& action : record.action_vos.value_or(QuestVO::Actions {})) {
        // Actions are keyed by sort order, so a second action with the same order replaces the
        // first.
        if (action)
            quest->actionsDictionary[action->action_sort_order.value_or("")]
                = ActionObject::initWithActionVO(*action, quest->questName, server);
    }
    for (const auto& reward : record.reward_vos.value_or(QuestVO::Rewards {})) {
        if (reward)
            quest->rewardsDictionary[reward->qrid.value_or("")] = reward;
    }
    quest->state = kStateNew;
    return quest;
}

// Overwrites each of these fields: one that is absent from a newer record becomes empty instead of
// keeping its old value.
void QuestObject::copyFields(const QuestVO& record)
{
    startTime = record.start_time;
    isCompleted = record.count > 0;
    stid = record.stid.value_or("");
    mode = record.mode.value_or("");
    questType = record.quest_type.value_or("");
    autoComplete = intValue(record.auto_complete.value_or("")) == 1;
    iconUrl1 = record.icon_url1.value_or("");
    iconUrl2 = record.icon_url2.value_or("");
    priority = record.priority.value_or("");
}

void QuestObject::loadText(const QuestVO& record)
{
    const std::string name = record.name.value_or("");
    // When the quest texts lack an entry, the key itself is stored: a quest named "attic" would
    // get the title "attic.title".
    title = questText(name + ".title");
    introCharacter = questText(name + ".intro_character");
    outroCharacter = questText(name + ".outro_character");
    hint = questText(name + ".hint");
    introDialogues = questText(name + ".intro_description");
    outroDialogues = questText(name + ".outro_description");
    rewardText = questText(name + ".reward_text");
}

void QuestObject::updateQuestData(const QuestVO& record, std::weak_ptr<ServerSession> server)
{
    copyFields(record);
    questId = record.qid.value_or("");
    questName = record.name.value_or("");
    // A record without an action list leaves the actions as they are, and actions missing from a
    // given list stay too.
    if (record.action_vos) {
        for (const auto& action : *record.action_vos) {
            if (!action)
                continue;
            const std::string sortOrder = action->action_sort_order.value_or("");
            auto replacing = ActionObject::initWithActionVO(*action, questName, server);
            // The new action is built from the record alone, so what the client knows must be
            // carried over. Without the shown flag, hasIntroIntersticials would offer an intro
            // that was already shown.
            if (auto old = actionWithSortOrder(sortOrder)) {
                replacing->isIntroInterstitialShown = old->isIntroInterstitialShown;
                // A scene already waiting for this dialogue keeps waiting on the new action: its
                // steps arrive there.
                if (!replacing->isIntroInterestialsLoaded)
                    replacing->interestialsDelegate = old->interestialsDelegate;
            }
            actionsDictionary[sortOrder] = std::move(replacing);
        }
    }
    if (record.reward_vos) {
        for (const auto& reward : *record.reward_vos) {
            if (reward)
                rewardsDictionary[reward->qrid.value_or("")] = reward;
        }
    }
}

bool QuestObject::isStoryQuest() const
{
    return intValue(questType) == wireNumber(QuestType::Story);
}

std::shared_ptr<ActionObject> QuestObject::actionWithSortOrder(const std::string& sortOrder) const
{
    auto found = actionsDictionary.find(sortOrder);
    return found == actionsDictionary.end() ? nullptr : found->second;
}

} // namespace tessaly
