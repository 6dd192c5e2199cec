/*
 * Turns a server record into a quest objective, reads its localised text and dialogue flags, and
 * starts an asset load for each flagged dialogue. Control runs one way, from the record's fields
 * through loadText to startDialogueLoad, and the order matters because the loads carry ids and
 * names filled in earlier. The loaded steps do not come back through the completion callback here.
 */
#include "quests/ActionObject.h"

#include "foundation/StringUtils.h"
#include "quests/ActionInterstitialsGetTexts.h"
#include "quests/ActionVO.h"
#include "quests/QuestObject.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"

#include <fmt/format.h>

namespace tessaly {

std::shared_ptr<ActionObject> ActionObject::initWithActionVO(
    const ActionVO& record, const std::string& questName, std::weak_ptr<ServerSession> server)
{
    // Must be owned by a shared_ptr before loadText runs: startDialogueLoad passes
    // weak_from_this(), which is empty for an object without such an owner.
    auto action = std::make_shared<ActionObject>();
    action->m_server = std::move(server);
    action->questId = record.qid.value_or("");
    action->quid = record.quid.value_or("");
    action->questName = record.qName.value_or("");
    action->objectId = record.object_id.value_or("");
    action->objectType = record.object_type.value_or("");
    action->actionType = record.action_type.value_or("");
    action->actionSortOrder = record.action_sort_order.value_or("");
    action->actionValue = record.action_value.value_or("");
    action->completedCount = record.completed_count;
    // Uses the quest name passed in, not the record's qName: "harvest" with sort order "2" gives
    // "harvest_2".
    action->questActionName = questName + "_" + action->actionSortOrder;
    action->loadText(questName, intValue(action->actionSortOrder));
    return action;
}

void ActionObject::loadText(const std::string& questName, int sortOrder)
{
    // For "harvest" and 2 the description's key is "harvest.action_2.desc".
    const std::string prefix = fmt::format("{}.action_{}.", questName, sortOrder);
    description = questText(prefix + "desc");
    showIntroIntersticial = intValue(questText(prefix + "intro_interstitial")) == 1;
    showOutroIntersticial = intValue(questText(prefix + "outro_interstitial")) == 1;
    if (showIntroIntersticial)
        startDialogueLoad(kIntroLoadActionId, kIntroKind);
    if (showOutroIntersticial)
        startDialogueLoad(kOutroLoadActionId, kOutroKind);
}

void ActionObject::startDialogueLoad(int actionId, const char* kind)
{
    ServerSession::of(m_server).actions()->execute<ActionInterstitialsGetTexts>(actionId, weak_from_this(),
        { .questActionName = questActionName, .kind = kind, .questId = questId, .actionSortOrder = actionSortOrder });
}

void ActionObject::executionCompletedWithActionId(int actionId, const Value&)
{
    TRACE_LINE(kTraceInfo, "In Action Object {} ({})", questActionName, actionId);
}

} // namespace tessaly
