/*
 * Carries the player's quests from seeding to reward: countQuestAction advances them as actions
 * happen, and collectQuest pays a completed one on request. Both copy the user record first,
 * change the state and let questProgress report the difference. Payment goes through payQuest,
 * which has settleRewardPieces give building rewards their piece ids before the pieces enter the
 * inventory. A paid quest leaves m_quests, and that is what stops a second payment. questProgress,
 * settleRewardPieces and payQuest take no lock themselves and rely on the caller's.
 */
#include "PlayerState.h"
#include "SavedState.h"

#include "ReplyEnvelope.h"
#include "foundation/StringUtils.h"
#include "quests/QuestRewardVO.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessaly::devserver {

namespace {

constexpr std::int64_t kQuestMissionItem = 2;

std::int64_t questNumber(const Value& record, std::string_view key)
{
    return longLongValueOf(record[key]);
}

} // namespace

// Tells whether seeding took place, not whether quests are left: a player who has finished them
// all still counts as seeded.
bool PlayerState::hasQuests() const
{
    std::lock_guard lock(m_mutex);
    return m_questsSeeded;
}

void PlayerState::seedQuests(const Value& records)
{
    std::lock_guard lock(m_mutex);
    // Records that are no array seed an empty list, and the flag below is set all the same.
    m_quests = records.isArray() ? records.deepCopy() : Value::array();
    m_questsSeeded = true;
}

Value PlayerState::quests() const
{
    std::lock_guard lock(m_mutex);
    Dictionary reply;
    reply.set("dataVO", m_quests.deepCopy());
    return Value(std::move(reply));
}

// Needs userBefore as a deep copy taken before the change. An unchanged total goes out as null and
// a changed one as text: silver going from 500 to 700 gives "700", with xp and energy null. If no
// total and no quest changed, the whole result is null, which callers can test for.
Value PlayerState::questProgress(const Value& userBefore, const Value& changedQuests) const
{
    Dictionary members;
    bool changed = changedQuests.size() > 0;
    for (const char* key : { "xp", "ingame_cash", "energy" }) {
        const std::int64_t now = questNumber(m_user, key);
        if (userBefore.isKeyed() && questNumber(userBefore, key) == now) {
            members.set(key, Value());
        } else {
            members.set(key, std::to_string(now));
            changed = true;
        }
    }
    members.set("qid", Value::integer(0));
    members.set("new_quests", changedQuests.size() > 0 ? changedQuests : Value());
    members.set("last_energy_regen_date", Value());
    members.set("time_crystal", Value());
    return changed ? Value::object("QuestProgressVO", std::move(members)) : Value();
}

// Adds one to each matching action that is still below its target, in every quest not yet
// complete. The result is null when no quest moved.
Value PlayerState::countQuestAction(std::string_view actionType, std::string_view objectId)
{
    std::lock_guard lock(m_mutex);
    const Value userBefore = m_user.deepCopy();
    Value changed = Value::array();
    std::vector<std::string> paid;
    for (Value& quest : m_quests.mutableItems()) {
        // A completed quest may stay listed until it is collected; skipping it here keeps it from
        // completing twice.
        if (!quest.isKeyed() || questNumber(quest, "count") > 0)
            continue;
        Value actions = quest["action_vos"];
        bool moved = false;
        bool reached = actions.size() > 0;
        for (Value& action : actions.mutableItems()) {
            const std::int64_t target = questNumber(action, "action_value");
            std::int64_t done = questNumber(action, "completed_count");
            if (stringValueOf(action["action_type"]) == actionType && stringValueOf(action["object_id"]) == objectId
                && done < target) {
                action.set("completed_count", Value::integer(++done));
                moved = true;
            }
            // All actions must be at their targets, including those this call did not touch. With
            // targets 3 and 1 and counts 2 and 1, one match on the first raises done to 3 and
            // completes the quest.
            reached = reached && done >= target;
        }
        if (!moved)
            continue;
        quest.set("action_vos", actions);
        if (reached) {
            quest.set("count", Value::integer(1));
            // The record the client gets already names the pieces it will own.
            settleRewardPieces(quest);
            // A quest without a collect call (start time below 1) is paid as it completes; the
            // client only shows its reward, so the quest is done with here.
            if (questNumber(quest, "start_time") < 1) {
                payQuest(quest);
                paid.push_back(stringValueOf(quest["qid"]));
            }
        }
        // Copied after settling and paying, so the client's record carries the new counts and
        // piece ids.
        changed.append(quest.deepCopy());
    }
    // Removal waits for the end of the loop above, because erasing inside it would disturb the
    // iteration.
    if (!paid.empty()) {
        auto& quests = m_quests.mutableItems();
        std::erase_if(quests,
            [&](const Value& q) { return std::find(paid.begin(), paid.end(), stringValueOf(q["qid"])) != paid.end(); });
    }
    // The counters say what the quests paid; the call's own record reports its other changes.
    return changed.size() > 0 ? questProgress(userBefore, changed) : Value();
}

Value PlayerState::withCurrentTotals(Value members) const
{
    std::lock_guard lock(m_mutex);
    Value record = members.isKeyed() ? members["dataVO"] : Value();
    if (!record.isKeyed())
        return members;
    // A total is written only where the record already has the key, and in the form it has there,
    // so no key is added.
    for (const char* key : { "xp", "ingame_cash", "real_cash", "energy" }) {
        const Value* held = record.find(key);
        if (!held)
            continue;
        const std::int64_t now = questNumber(m_user, key);
        record.set(key, held->isString() ? Value(std::to_string(now)) : Value::integer(now));
    }
    return members;
}

// Gives a new piece id to each building reward whose definition is known, and returns whether any
// was given. A reward that already carries an mdid above 0 is passed over, so repeating the call
// is harmless: with m_nextMdid at 41 the first call names piece 41 and moves the counter to 42,
// and the second leaves both alone.
bool PlayerState::settleRewardPieces(Value& quest)
{
    Value rewards = quest["reward_vos"];
    bool settled = false;
    for (Value& reward : rewards.mutableItems()) {
        if (!reward.isKeyed() || questRewardType(stringValueOf(reward["reward_type"])) != QuestRewardType::Building)
            continue;
        const std::int64_t did = questNumber(reward, "reward_value");
        if (!definition(did))
            continue;
        Value given = reward["reward_definition"].isKeyed() ? reward["reward_definition"] : Value(Dictionary {});
        if (const Value& piece = given["mdVO"]; piece.isKeyed() && questNumber(piece, "mdid") > 0)
            continue;
        Dictionary piece;
        piece.set("mdid", Value::integer(m_nextMdid++));
        piece.set("did", std::to_string(did));
        piece.set("loc_x", "-1");
        piece.set("loc_y", "-1");
        piece.set("in_use", Value::integer(0));
        piece.set("b_rotation", "0");
        piece.set("cur_stage", "1");
        piece.set("uid", m_user["uid"]);
        given.set("mdVO", Value::object("MuseumDecorationVO", std::move(piece)));
        if (!given.find("decoVO"))
            given.set("decoVO", Value());
        reward.set("reward_definition", given);
        settled = true;
    }
    if (settled)
        quest.set("reward_vos", rewards);
    return settled;
}

// Reward types without a branch here are passed over. Nothing marks the quest as paid, so each
// caller has to drop it from m_quests afterwards, or it could be paid again.
void PlayerState::payQuest(Value& quest)
{
    settleRewardPieces(quest);
    for (const Value& reward : quest["reward_vos"].items()) {
        const auto type = questRewardType(stringValueOf(reward["reward_type"]));
        const std::int64_t value = questNumber(reward, "reward_value");
        if (type == QuestRewardType::Silver) {
            const Value* existing = m_user.find("ingame_cash");
            const std::int64_t total = amountSum(questNumber(m_user, "ingame_cash"), value);
            m_user.set(
                "ingame_cash", existing && existing->isString() ? Value(std::to_string(total)) : Value::integer(total));
        } else if (type == QuestRewardType::Building && definition(value)) {
            const Value& piece = reward["reward_definition"]["mdVO"];
            if (piece.isKeyed())
                m_inventory.append(piece.deepCopy());
        } else if (type == QuestRewardType::Scene) {
            Dictionary item;
            item.set("item_type", Value::integer(kQuestMissionItem));
            item.set("item_id", Value::integer(value));
            m_unlocked.append(Value::object("UserUnlockedItemsVO", std::move(item)));
        }
    }
}

Value PlayerState::collectQuest(const Value& arguments)
{
    std::lock_guard lock(m_mutex);
    const std::string qid = arguments.isArray() ? stringValueOf(arguments.at(1)) : std::string();
    auto& quests = m_quests.mutableItems();
    auto it
        = std::find_if(quests.begin(), quests.end(), [&](const Value& q) { return stringValueOf(q["qid"]) == qid; });
    if (it == quests.end())
        return ReplyEnvelope::refusal(kUnknownItem, "no quest " + qid);
    if (questNumber(*it, "count") < 1)
        return ReplyEnvelope::refusal(kBadArguments, "quest " + qid + " is not complete");
    const Value userBefore = m_user.deepCopy();
    // A quest completed before its pieces were named (an older state) names them now, and the
    // reply sends the record that names them.
    Value changed = Value::array();
    // Called ahead of payQuest for its result, which tells whether the client still has to learn
    // the ids. The call inside payQuest then finds nothing left to name.
    if (settleRewardPieces(*it))
        changed.append(it->deepCopy());
    payQuest(*it);
    // Comes last because the payment and the copy above read the element, and the iterator is
    // invalid from here on.
    quests.erase(it);
    Dictionary reply;
    reply.set("dataVO", Value(Dictionary({ { "status", "ok" }, { "qid", qid } })));
    reply.set("questVOs", questProgress(userBefore, changed));
    return Value(std::move(reply));
}

} // namespace tessaly::devserver
