/*
 * Decides whether a mission may start and what it costs, sells missions and chapters for gold, and
 * scores rounds from their finds. The stories record passed in supplies prices and limits; the
 * player's side lives in members guarded by m_mutex. startScene() remembers the mission it charged
 * for, so starting it again is free until endScenePlay() clears it. noteBlitzLoad() has to come
 * before the start that uses its owner. scoreScenePlay() keeps the best score per mission in the
 * user record, and withBestScores() writes those into a copy of the stories.
 */
#include "PlayerState.h"

#include "ReplyEnvelope.h"
#include "foundation/StringUtils.h"
#include "server/WireKinds.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tessaly::devserver {

namespace {

constexpr int kMissionItem = 2;
constexpr int kChapterItem = 3;

// The price of a mission (its unlock cost) or of a chapter (its missions' unlock costs); none
// when the stories record does not hold it.
std::optional<std::int64_t> priceOf(const Value& stories, bool chapter, std::int64_t id)
{
    // For a mission the chapters are searched in turn; a chapter is priced from its own missions
    // alone. Negative costs count as 0, so unlock costs of 5, -3 and 10 make a chapter price of
    // 15.
    const Value& list = stories["stories"];
    if (!list.isArray())
        return std::nullopt;
    for (const Value& story : list.items()) {
        if (!story.isKeyed())
            continue;
        const bool isStory = longLongValueOf(story["stid"]) == id;
        if (!chapter || isStory) {
            std::int64_t sum = 0;
            for (const Value& mission : story["missions"].items()) {
                const std::int64_t cost = std::max<std::int64_t>(0, longLongValueOf(mission["unlock_cost"]));
                if (!chapter && longLongValueOf(mission["mid"]) == id)
                    return cost;
                sum += cost;
            }
            if (chapter)
                return sum;
        }
    }
    return std::nullopt;
}

// The mission record and its chapter's id; null when the stories record does not hold it.
std::pair<const Value*, std::int64_t> missionIn(const Value& stories, std::int64_t mid)
{
    // The returned pointer reaches into the stories record, so it may be used only while that
    // record lives and stays unchanged.
    const Value& list = stories["stories"];
    if (!list.isArray())
        return { nullptr, 0 };
    for (const Value& story : list.items()) {
        if (!story.isKeyed() || !story["missions"].isArray())
            continue;
        for (const Value& mission : story["missions"].items())
            if (mission.isKeyed() && longLongValueOf(mission["mid"]) == mid)
                return { &mission, longLongValueOf(story["stid"]) };
    }
    return { nullptr, 0 };
}

} // namespace

// Charges and remembers nothing. The answer can be out of date once the lock is released, so
// startScene() has to check again.
Value PlayerState::sceneStartRefusal(const Value& arguments, const Value& storiesRecord) const
{
    std::lock_guard lock(m_mutex);
    return sceneStartRefusalLocked(arguments, storiesRecord);
}

Value PlayerState::startScene(const Value& arguments, const Value& storiesRecord)
{
    // One lock covers both the check and the charge; if it were released between them, another
    // call could spend the same energy or crystals.
    std::lock_guard lock(m_mutex);
    if (Value refused = sceneStartRefusalLocked(arguments, storiesRecord); !refused.isNullish())
        return refused;
    const std::int64_t mid = longLongValueOf(arguments.at(0));
    const Value* mission = missionIn(storiesRecord, mid).first;
    if (!mission)
        return Value();
    // The play left unfinished was paid when it started.
    const bool resumed = mid == m_unfinishedMission;
    // The comparison has to come before this assignment, or every start would look resumed.
    m_unfinishedMission = mid;
    // A blitz round is its neighbour's: the round loaded last for this mission names whose.
    if (!resumed)
        m_unfinishedOwner = m_blitzLoad.first == mid ? m_blitzLoad.second : std::string();
    // A noted round serves one start. It is dropped even when it named another mission, so it
    // cannot lend its owner to a later play.
    m_blitzLoad = {};
    const std::int64_t cost = std::max<std::int64_t>(0, longLongValueOf((*mission)["energy_cost"]));
    const std::int64_t crystals = std::max<std::int64_t>(0, longLongValueOf((*mission)["crystal_cost"]));
    if (resumed || (cost == 0 && crystals == 0))
        return Value();
    Dictionary members;
    if (cost > 0) {
        // questProgress() is given the user record from before the charge, so the copy must be
        // taken before the energy changes.
        const Value userBefore = m_user.deepCopy();
        const std::int64_t energy = longLongValueOf(m_user["energy"]);
        const Value* existing = m_user.find("energy");
        m_user.set("energy",
            existing && existing->isString() ? Value(std::to_string(energy - cost)) : Value::integer(energy - cost));
        members.set("questVOs", questProgress(userBefore, Value::array()));
    }
    if (crystals > 0) {
        // The check above, made under the same lock, found at least this many crystals held, so
        // the holding cannot go below zero.
        addMaterial(crystalDid(), -crystals);
        members.set("payload", materialsPayload());
    }
    return Value(std::move(members));
}

// The caller must hold m_mutex. A null result allows the start; otherwise the first test that
// fails names the refusal, with the lock tested before energy and crystals.
Value PlayerState::sceneStartRefusalLocked(const Value& arguments, const Value& storiesRecord) const
{
    if (!arguments.isArray() || arguments.size() < 1)
        return ReplyEnvelope::refusal(kBadArguments, "start_scene.start takes mission id and scene id");
    const std::int64_t mid = longLongValueOf(arguments.at(0));
    // Without a stories record (a test's own content) there is nothing to check against.
    if (!storiesRecord["stories"].isArray())
        return Value();
    const auto [mission, chapter] = missionIn(storiesRecord, mid);
    if (!mission)
        return ReplyEnvelope::refusal(kUnknownItem, "no mission " + std::to_string(mid));
    // Buying either the mission itself or its whole chapter lifts the reputation requirement, but
    // not the energy or crystal cost.
    bool bought = false;
    for (const Value& item : m_unlocked.items()) {
        const std::int64_t type = longLongValueOf(item["item_type"]);
        const std::int64_t id = longLongValueOf(item["item_id"]);
        bought = bought || (type == kMissionItem && id == mid) || (type == kChapterItem && id == chapter);
    }
    const std::int64_t needed = std::max<std::int64_t>(0, longLongValueOf((*mission)["reputation"]));
    if (!bought && needed > longLongValueOf(m_user["reputation"]))
        return ReplyEnvelope::refusal(kLocked, "mission " + std::to_string(mid) + " is locked");
    const std::int64_t energy = std::max<std::int64_t>(0, longLongValueOf((*mission)["energy_cost"]));
    // The unfinished mission skips this test because it is already paid. With 10 energy and a cost
    // of 8, the first start leaves 2, and a second start of that mission still passes.
    if (mid != m_unfinishedMission && energy > longLongValueOf(m_user["energy"]))
        return ReplyEnvelope::refusal(kNotEnoughEnergy, "not enough energy for mission " + std::to_string(mid));
    // A time-crystal scene is played for its crystals, as its tile says.
    const std::int64_t crystals = std::max<std::int64_t>(0, longLongValueOf((*mission)["crystal_cost"]));
    if (mid != m_unfinishedMission && crystals > 0) {
        const std::string did = crystalDid();
        if (did.empty() || materialHeld(did) < crystals)
            return ReplyEnvelope::refusal(
                kNotEnoughCash, "not enough time crystals for mission " + std::to_string(mid));
    }
    return Value();
}

// Zero stands for no unfinished play, so after this the same mission costs its energy and crystals
// again.
void PlayerState::endScenePlay()
{
    std::lock_guard lock(m_mutex);
    m_unfinishedMission = 0;
    m_unfinishedOwner.clear();
}

void PlayerState::noteBlitzLoad(const Value& arguments)
{
    // The record may come as the arguments or as their first element. Anything that is not keyed
    // leaves the earlier note as it was.
    const Value& call = arguments.isArray() && arguments.size() > 0 ? arguments.at(0) : arguments;
    if (!call.isKeyed())
        return;
    const std::string owner = stringValueOf(call["uid"]);
    const std::int64_t mid = longLongValueOf(call["mid"]);
    std::lock_guard lock(m_mutex);
    // Only a neighbour's round: the player's own id, or none, names no owner to keep.
    if (mid > 0 && !owner.empty() && owner != stringValueOf(m_user["uid"]))
        m_blitzLoad = { mid, owner };
    else
        m_blitzLoad = {};
}

std::string PlayerState::unfinishedOwner() const
{
    std::lock_guard lock(m_mutex);
    return m_unfinishedOwner;
}

std::int64_t PlayerState::unfinishedMission() const
{
    std::lock_guard lock(m_mutex);
    return m_unfinishedMission;
}

// buyUnlock() treats any kind but Chapter as a mission, so a caller has to ask this first.
bool PlayerState::isUnlockKind(const Value& arguments)
{
    if (!arguments.isArray() || arguments.size() < 1)
        return false;
    const std::string kind = stringValueOf(arguments.at(0));
    return kind == wireText(PurchaseKind::MissionUnlock) || kind == wireText(PurchaseKind::Chapter);
}

Value PlayerState::buyUnlock(const Value& arguments, const Value& storiesRecord)
{
    std::lock_guard lock(m_mutex);
    if (!arguments.isArray() || arguments.size() < 2)
        return ReplyEnvelope::refusal(
            kBadArguments, "shop.buyItems takes kind, itemId, qty, loc_x, loc_y, source, sourceMission");
    const bool chapter = stringValueOf(arguments.at(0)) == wireText(PurchaseKind::Chapter);
    const std::int64_t id = longLongValueOf(arguments.at(1));
    const auto price = priceOf(storiesRecord, chapter, id);
    if (!price)
        return ReplyEnvelope::refusal(kUnknownItem, (chapter ? "no chapter " : "no mission ") + std::to_string(id));
    const int type = chapter ? kChapterItem : kMissionItem;
    bool owned = false;
    // Only an entry of the same type counts, since a mission and a chapter may share an id number.
    for (const Value& item : m_unlocked.items())
        owned = owned || (longLongValueOf(item["item_type"]) == type && longLongValueOf(item["item_id"]) == id);
    if (!owned) {
        const std::int64_t gold = longLongValueOf(m_user["real_cash"]);
        if (gold < *price)
            return ReplyEnvelope::refusal(kNotEnoughCash, "not enough gold");
        const Value* existing = m_user.find("real_cash");
        if (existing && existing->isString())
            m_user.set("real_cash", std::to_string(gold - *price));
        else
            m_user.set("real_cash", Value::integer(gold - *price));
        Dictionary item;
        item.set("item_type", Value::integer(type));
        item.set("item_id", Value::integer(id));
        m_unlocked.append(Value::object("UserUnlockedItemsVO", std::move(item)));
        // A chapter opens its scenes with it, as the client records them.
        if (chapter)
            for (const Value& story : storiesRecord["stories"].items())
                if (story.isKeyed() && longLongValueOf(story["stid"]) == id)
                    for (const Value& mission : story["missions"].items()) {
                        // Each scene gets an entry of its own, so a later purchase of one finds it
                        // owned and takes no gold.
                        Dictionary scene;
                        scene.set("item_type", Value::integer(kMissionItem));
                        scene.set("item_id", Value::integer(longLongValueOf(mission["mid"])));
                        m_unlocked.append(Value::object("UserUnlockedItemsVO", std::move(scene)));
                    }
    }
    return shopRecord(Value::array(), m_unlocked.deepCopy());
}

namespace {

// A chain of finds stays open this long after each find.
constexpr double kChainSeconds = 6.0;

// A find holds its time as the second element, as a number or as text. A missing time, or text
// that does not begin with a number, gives 0.
double findTime(const Value& find)
{
    if (!find.isArray() || find.size() < 2)
        return 0;
    const Value& time = find.at(1);
    if (time.isNumber())
        return time.asDouble();
    return std::strtod(stringValueOf(time).c_str(), nullptr);
}

} // namespace

// The score is worked out from the arguments alone, before m_mutex is taken. With an unknown
// mission or a record that is not keyed, the record goes back unscored and no best is kept.
Value PlayerState::scoreScenePlay(const Value& record, const Value& saveArguments, const Value& storiesRecord)
{
    const Value& keyed = saveArguments.isArray() && saveArguments.size() > 0 ? saveArguments.at(0) : saveArguments;
    const Value& progress = keyed["scene_progress_vo"];
    const std::string mid = stringValueOf(progress["mid"]);
    const Value* mission = missionIn(storiesRecord, longLongValueOf(progress["mid"])).first;
    if (!mission || !record.isKeyed())
        return record;
    const std::int64_t limit = longLongValueOf((*mission)["hidden_items_limit"]);
    // Integer division drops the remainder, and the limit test prevents a division by zero. A base
    // score of 1000 over 12 items gives 83 per item and, halved and cut, 41 per bonus step.
    const std::int64_t perItem = limit > 0 ? longLongValueOf((*mission)["reward_base_score"]) / limit : 0;
    const std::int64_t perBonus = static_cast<std::int64_t>(static_cast<double>(perItem) * 0.5);
    std::vector<double> times;
    if (progress["items_found"].isArray())
        for (const Value& find : progress["items_found"].items())
            times.push_back(findTime(find));
    // The gaps below mean something only in time order, and the finds need not arrive that way.
    std::sort(times.begin(), times.end());
    std::int64_t chain = 0;
    std::int64_t combos = 0;
    std::int64_t count = 1;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // A chain's first find counts as 2 and earns no bonus, the next earns one step, the one
        // after it two. Times 1, 4, 9 and 20 give counts 2, 3, 4 and 2, so with 41 a step the
        // bonus is 123, with 2 combos. A gap of exactly 6 seconds starts a new chain.
        count = i > 0 && times[i] - times[i - 1] < kChainSeconds ? count + 1 : 2;
        chain += perBonus * (count - 2);
        combos += count >= 3 ? 1 : 0;
    }
    const std::int64_t base = perItem * static_cast<std::int64_t>(times.size());
    const std::int64_t score = base + chain;

    std::lock_guard lock(m_mutex);
    // The player's best on the mission: the user record keeps one entry per mission.
    Value scores = Value::array();
    std::int64_t best = score;
    if (const Value* kept = m_user.find("scene_scores"); kept && kept->isArray())
        for (const Value& entry : kept->items()) {
            // Entries for this mission only raise the best and are not carried over, so even
            // duplicates end up as the single entry appended below.
            if (stringValueOf(entry["mid"]) == mid)
                best = std::max(best, longLongValueOf(entry["score"]));
            else
                scores.append(entry.deepCopy());
        }
    scores.append(Value::object("ScoreVO",
        Dictionary({ { "totalScore", Value(std::to_string(best)) }, { "score", Value(std::to_string(best)) },
            { "mid", Value(mid) } })));
    m_user.set("scene_scores", scores);

    Value scored = record.deepCopy();
    scored.set("base_score", Value(std::to_string(base)));
    scored.set("chain_bonus", Value::integer(chain));
    scored.set("time_bonus", Value::integer(0));
    scored.set("hint_bonus", Value::integer(0));
    scored.set("num_chain_combos", Value::integer(combos));
    scored.set("num_items_found", Value::integer(static_cast<std::int64_t>(times.size())));
    // The total is the best kept score, while base and chain describe this play: after an earlier
    // 600, a round worth 455 still reports 600.
    scored.set("total_score", Value(std::to_string(best)));
    return scored;
}

Value PlayerState::withBestScores(const Value& stories) const
{
    std::lock_guard lock(m_mutex);
    const Value* kept = m_user.find("scene_scores");
    if (!kept || !kept->isArray() || kept->size() == 0 || !stories["stories"].isArray())
        return stories;
    Value reply = stories.deepCopy();
    Value chapters = Value::array();
    for (const Value& story : stories["stories"].items()) {
        // Each level is rebuilt from copies, so the caller's stories record stays as it was.
        // Chapters without a mission list pass through in their place.
        Value chapter = story.deepCopy();
        if (chapter.isKeyed() && chapter["missions"].isArray()) {
            Value missions = Value::array();
            for (const Value& mission : chapter["missions"].items()) {
                Value copy = mission.deepCopy();
                for (const Value& entry : kept->items())
                    if (copy.isKeyed() && stringValueOf(entry["mid"]) == stringValueOf(mission["mid"]))
                        copy.set("total_score", Value::integer(longLongValueOf(entry["score"])));
                missions.append(std::move(copy));
            }
            chapter.set("missions", std::move(missions));
        }
        chapters.append(std::move(chapter));
    }
    reply.set("stories", std::move(chapters));
    return reply;
}

} // namespace tessaly::devserver
