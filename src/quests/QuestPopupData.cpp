/*
 * Packs a quest or an action into a Value so it can travel as popup data, and unpacks it at the
 * receiving end. The pointer rides in a private Record holder, so the receiver gets the very same
 * object and sees later changes to it. Packing and unpacking must use the same key and holder
 * type.
 */
#include "quests/QuestPopupData.h"

#include "quests/ActionObject.h"
#include "quests/QuestObject.h"

namespace tessaly {

namespace {

// Shares ownership: a quest dropped from the manager's dictionary stays alive as long as this
// holder does.
class QuestObjectHolder : public Record {
public:
    explicit QuestObjectHolder(std::shared_ptr<QuestObject> q)
        : quest(std::move(q))
    {
    }
    std::shared_ptr<QuestObject> quest;
};

class ActionObjectHolder : public Record {
public:
    explicit ActionObjectHolder(std::shared_ptr<ActionObject> a)
        : action(std::move(a))
    {
    }
    std::shared_ptr<ActionObject> action;
};

} // namespace

Value QuestPopupData::questValue(std::shared_ptr<QuestObject> quest)
{
    // A null quest becomes an empty Value, not a holder around null.
    if (!quest)
        return Value();
    return Value::object("QuestObject", Dictionary {}, std::make_shared<QuestObjectHolder>(std::move(quest)));
}

Value QuestPopupData::forQuest(std::shared_ptr<QuestObject> quest)
{
    return Value::dictionary({ { kQuestObjectKey, questValue(std::move(quest)) } });
}

std::shared_ptr<QuestObject> QuestPopupData::questFrom(const Value& data)
{
    if (!data.isKeyed())
        return nullptr;
    const Value* held = data.find(kQuestObjectKey);
    // A missing key and a value without a quest holder both end as null, so callers need a single
    // check.
    auto holder = held ? held->recordAs<QuestObjectHolder>() : nullptr;
    return holder ? holder->quest : nullptr;
}

Value QuestPopupData::actionValue(std::shared_ptr<ActionObject> action)
{
    if (!action)
        return Value();
    return Value::object("ActionObject", Dictionary {}, std::make_shared<ActionObjectHolder>(std::move(action)));
}

Value QuestPopupData::forAction(std::shared_ptr<ActionObject> action)
{
    return Value::dictionary({ { kActionObjectKey, actionValue(std::move(action)) } });
}

std::shared_ptr<ActionObject> QuestPopupData::actionFrom(const Value& data)
{
    if (!data.isKeyed())
        return nullptr;
    const Value* held = data.find(kActionObjectKey);
    auto holder = held ? held->recordAs<ActionObjectHolder>() : nullptr;
    return holder ? holder->action : nullptr;
}

} // namespace tessaly
