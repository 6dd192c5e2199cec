#pragma once

#include "foundation/Value.h"

#include <memory>

namespace tessaly {

class ActionObject;
class QuestObject;

// Quest popups and dialogues get their quest under "questObject" (a scene dialogue its action
// under "actionObject"). The value holds the object itself, so an open popup keeps its quest
// alive even when the quest manager drops it meanwhile.
namespace QuestPopupData {

inline constexpr const char* kQuestObjectKey = "questObject";
inline constexpr const char* kActionObjectKey = "actionObject";

// The quest as a value ("QuestObject" typed object carrying it).
Value questValue(std::shared_ptr<QuestObject> quest);
// {"questObject": quest}.
Value forQuest(std::shared_ptr<QuestObject> quest);
// The quest under "questObject" of a data dictionary; none when absent or of another kind.
std::shared_ptr<QuestObject> questFrom(const Value& data);

Value actionValue(std::shared_ptr<ActionObject> action);
// {"actionObject": action}.
Value forAction(std::shared_ptr<ActionObject> action);
std::shared_ptr<ActionObject> actionFrom(const Value& data);

} // namespace QuestPopupData

} // namespace tessaly
