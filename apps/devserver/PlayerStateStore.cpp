/*
 * Handles spending and crediting of gold, silver, energy and hint tools, along with saving,
 * restoring and overriding the player's state. Purchases compare the balance with the price before
 * they take anything, then write the result to the user record. saved and restore share one set of
 * keys, while the override methods lay given values over the state already held. storiesFor
 * applies the mission order kept by overrideMissionsFirst to a copy of the story data.
 * updateTutorialStage pays the tutorial's presents and has questProgress report them, which needs
 * a copy of the user record from before the payment.
 */
#include "PlayerState.h"
#include "ReplyEnvelope.h"
#include "SavedState.h"
#include "foundation/StringUtils.h"

#include <cctype>
#include <limits>
#include <vector>

namespace tessaly::devserver {

namespace {

constexpr const char* kExchangeSource = "coin_exchange_popup";
constexpr std::int64_t kFirstExchangeItem = 11;
constexpr std::int64_t kLastExchangeItem = 13;
// Price and yield grow with the place in the id range: item 11 costs 5 gold for 4550 silver, item
// 12 costs 10 for 9100 and item 13 costs 15 for 13650, before the price multiplier is applied.
constexpr std::int64_t kExchangeGoldStep = 5;
constexpr std::int64_t kExchangeSilverStep = 4550;

std::int64_t storeNumber(const Value& record, std::string_view key)
{
    return longLongValueOf(record[key]);
}

// Keeps the form the field has: the user record sends most counts as text.
void storeSetNumber(Value& record, const std::string& key, std::int64_t value)
{
    const Value* existing = record.find(key);
    if (existing && existing->isString())
        record.set(key, std::to_string(value));
    else
        record.set(key, Value::integer(value));
}

// The tutorial's presents of silver, each paid once by the stage save that follows it: the
// finished statue's (stage 16 is saved as its construction is finished by a tap) and the tutorial
// quest's reward (stage 17 is saved as its reward popup closes).
struct TutorialPresent {
    std::int64_t stage;
    std::int64_t silver;
};
constexpr TutorialPresent kTutorialPresents[] = { { 16, 1000 }, { 17, 2000 } };

} // namespace

// Adds gold and returns the new balance, or returns nullopt and leaves the balance alone. Refused
// are amounts of zero or less, sums that overflow 64 bits and totals above 2147483647: a balance
// of 2147483640 takes 7 more but not 8. The overflow test has to come before the limit test, since
// it is what fills total.
std::optional<std::int64_t> PlayerState::creditGold(std::int64_t gold)
{
    std::lock_guard lock(m_mutex);
    std::int64_t total = 0;
    if (gold <= 0 || __builtin_add_overflow(storeNumber(m_user, "real_cash"), gold, &total)
        || total > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    storeSetNumber(m_user, "real_cash", total);
    return total;
}

std::int64_t PlayerState::realCash() const
{
    std::lock_guard lock(m_mutex);
    return storeNumber(m_user, "real_cash");
}

// Tries the kinds of offer in a fixed order: silver exchange, crystal tier, energy row, hint pack.
// The first that matches answers, so an id present in two kinds goes to the earlier one. An
// exchange id counts as such only together with the exchange popup's source string; otherwise it
// goes on to the later kinds.
Value PlayerState::buyStoreOffer(const Value& arguments)
{
    const std::int64_t id = longLongValueOf(arguments.at(1));
    if (stringValueOf(arguments.at(5)) == kExchangeSource && id >= kFirstExchangeItem && id <= kLastExchangeItem) {
        const std::int64_t step = id - kFirstExchangeItem + 1;
        const std::int64_t gold = kExchangeGoldStep * step;
        const std::int64_t multiplier = storeNumber(m_user["ab_test_vals"]["Prices"]["prices"], "value");
        // The multiplier divides the silver and leaves the gold price as it is: item 12 at
        // multiplier 2 gives 9100 / 2 = 4550. A value below 1 is taken as 1, which also rules out
        // a division by zero.
        const std::int64_t silver = kExchangeSilverStep * step / (multiplier >= 1 ? multiplier : 1);
        if (storeNumber(m_user, "real_cash") < gold)
            return ReplyEnvelope::refusal(kNotEnoughCash, "not enough gold");
        storeSetNumber(m_user, "real_cash", storeNumber(m_user, "real_cash") - gold);
        storeSetNumber(m_user, "ingame_cash", amountSum(storeNumber(m_user, "ingame_cash"), silver));
        return shopRecord(Value::array());
    }
    // An empty result passes the request on to the energy rows.
    if (auto crystals = buyCrystalTier(arguments))
        return std::move(*crystals);
    for (const Value& row : m_energyCosts.items()) {
        if (!row.isKeyed() || storeNumber(row, "id") != id)
            continue;
        // Clamped at 0, as is the quantity below, so a negative cost cannot add gold and a
        // negative quantity cannot take energy.
        const std::int64_t cost = std::max<std::int64_t>(0, storeNumber(row, "cost"));
        if (storeNumber(m_user, "real_cash") < cost)
            return ReplyEnvelope::refusal(kNotEnoughCash, "not enough gold");
        storeSetNumber(m_user, "real_cash", storeNumber(m_user, "real_cash") - cost);
        storeSetNumber(m_user, "energy",
            amountSum(storeNumber(m_user, "energy"), std::max<std::int64_t>(0, storeNumber(row, "quantity"))));
        return shopRecord(Value::array());
    }
    return buyHintPack(arguments);
}

// Opens one can, and the count argument must read exactly "1". All refusals come before the first
// write, so a can is not lost to a refused call. The reply gives its counts as text, whatever form
// the user record keeps.
Value PlayerState::useEnergyCans(const Value& arguments)
{
    std::lock_guard lock(m_mutex);
    if (!arguments.isArray() || stringValueOf(arguments.at(1)) != "1")
        return ReplyEnvelope::refusal(kBadArguments, "one can at a time");
    const std::int64_t cans = storeNumber(m_user, "energy_cans");
    if (cans < 1)
        return ReplyEnvelope::refusal(kNotEnoughCash, "no energy can left");
    const std::int64_t energy = storeNumber(m_user, "energy");
    // Only the energy before opening is compared with the maximum; the sum is not cut down to
    // max_energy here.
    if (energy >= storeNumber(m_user, "max_energy"))
        return ReplyEnvelope::refusal(kBadArguments, "the energy is full");
    storeSetNumber(m_user, "energy_cans", cans - 1);
    storeSetNumber(m_user, "energy", amountSum(energy, m_energyCanValue));
    Dictionary record;
    for (const char* key : { "energy", "energy_cans", "ingame_cash", "real_cash", "flash", "thermometer", "goggles" })
        record.set(key, std::to_string(storeNumber(m_user, key)));
    record.set("uid", m_user["uid"]);
    Dictionary reply;
    reply.set("dataVO", Value::object("SimpleUserVO", std::move(record)));
    return Value(std::move(reply));
}

// Takes used hint tools off the user record and returns whether any count changed. The second
// argument holds changes, not totals, and only negative ones are applied, so a call cannot add
// tools. Tools the user record lacks are skipped rather than created.
bool PlayerState::useHintTools(const Value& arguments)
{
    if (!arguments.isArray() || arguments.size() < 2 || !arguments.at(1).isKeyed())
        return false;
    const Value& used = arguments.at(1);
    std::lock_guard lock(m_mutex);
    bool changed = false;
    for (const char* tool : { "goggles", "thermometer", "flash" }) {
        const Value* count = used.find(tool);
        const std::int64_t change = count ? longLongValueOf(*count) : 0;
        if (change >= 0 || !m_user.find(tool))
            continue;
        const std::int64_t held = storeNumber(m_user, tool);
        // More used than held leaves 0: with 2 held and a change of -3 the count becomes 0, not
        // -1.
        const std::int64_t left = std::max<std::int64_t>(0, held + change);
        if (left == held)
            continue;
        storeSetNumber(m_user, tool, left);
        changed = true;
    }
    return changed;
}

// The deep copies keep the snapshot apart from later play. A key written here has to be spelled
// the same in restore, or its value is lost on reload. An unset m_energySince is written as null,
// which restore turns back into unset.
Value PlayerState::saved() const
{
    std::lock_guard lock(m_mutex);
    return Value::dictionary(
        { { "seeded", Value(m_seeded) }, { "user", m_user.deepCopy() }, { "placed", m_placed.deepCopy() },
            { "inventory", m_inventory.deepCopy() }, { "unlocked", m_unlocked.deepCopy() },
            { "materials", m_materials.deepCopy() }, { "questsSeeded", Value(m_questsSeeded) },
            { "quests", m_quests.deepCopy() }, { "nextMdid", Value::integer(m_nextMdid) },
            { "rules", m_rulesOverride.deepCopy() }, { "missionsFirst", m_missionsFirst.deepCopy() },
            { "energySince", m_energySince ? Value::integer(*m_energySince) : Value() },
            { "unfinishedMission", Value::integer(m_unfinishedMission) },
            { "unfinishedOwner", Value(m_unfinishedOwner) } });
}

// The user part and the quest part are restored independently, each only when its own flag is a
// true boolean. Within the user part a list that is no array becomes empty, while rules and
// missionsFirst keep what they hold when the saved value is not keyed.
void PlayerState::restore(const Value& saved)
{
    if (!saved.isKeyed())
        return;
    std::lock_guard lock(m_mutex);
    if (saved["seeded"].isBool() && saved["seeded"].asBool() && saved["user"].isKeyed()) {
        m_user = saved["user"].deepCopy();
        m_placed = saved["placed"].isArray() ? saved["placed"].deepCopy() : Value::array();
        m_inventory = saved["inventory"].isArray() ? saved["inventory"].deepCopy() : Value::array();
        m_unlocked = saved["unlocked"].isArray() ? saved["unlocked"].deepCopy() : Value::array();
        m_materials = saved["materials"].isArray() ? saved["materials"].deepCopy() : Value::array();
        // The counter does not move back: at 50 with a saved 30 it stays 50, so ids already handed
        // out are not used again.
        m_nextMdid = std::max<std::int64_t>(m_nextMdid, storeNumber(saved, "nextMdid"));
        m_unfinishedMission = storeNumber(saved, "unfinishedMission");
        // A user id is digits; anything else names no owner.
        const Value& owner = saved["unfinishedOwner"];
        // Accepts one to twenty digits held as text. A number, an empty string or a longer text
        // leaves the owner empty.
        m_unfinishedOwner = owner.isString() && !owner.asString().empty() && owner.asString().size() <= 20
                && owner.asString().find_first_not_of("0123456789") == std::string::npos
            ? owner.asString()
            : std::string();
        if (saved["rules"].isKeyed())
            m_rulesOverride = saved["rules"].deepCopy();
        if (saved["missionsFirst"].isKeyed())
            m_missionsFirst = saved["missionsFirst"].deepCopy();
        // Reset first, so that a saved null clears a time held from before.
        m_energySince.reset();
        if (!saved["energySince"].isNullish())
            m_energySince = storeNumber(saved, "energySince");
        // A state kept by an older server may hold another maximum than its level's.
        applyLevelMaximum();
    }
    if (saved["questsSeeded"].isBool() && saved["questsSeeded"].asBool()) {
        m_questsSeeded = true;
        m_quests = saved["quests"].isArray() ? saved["quests"].deepCopy() : Value::array();
    }
}

// Merges key by key: given members replace those of the same name, and the rest of the user record
// stays. applyLevelMaximum runs after the merge so that it sees the new values.
void PlayerState::overrideUser(const Value& members)
{
    if (!members.isKeyed())
        return;
    std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : members.entries())
        m_user.set(key, value.deepCopy());
    applyLevelMaximum();
}

// Turns a garden_name that holds one name per edition into a single string. The locale's name is
// preferred, then the first entry that is a string, then the empty string. Once the field is no
// dictionary a further call does nothing.
void PlayerState::nameNewGarden(std::string_view locale)
{
    std::lock_guard lock(m_mutex);
    // Held in a local because chosen points into it until the field it came from is overwritten.
    const Value names = m_user["garden_name"];
    if (!names.isDictionary())
        return;
    std::string edition(locale);
    // One trailing slash is dropped, so "en/" looks up "en".
    if (!edition.empty() && edition.back() == '/')
        edition.pop_back();
    const Value* chosen = names.find(edition);
    if (!chosen || !chosen->isString())
        for (const auto& [key, name] : names.entries())
            if (name.isString()) {
                chosen = &name;
                break;
            }
    m_user.set("garden_name", chosen ? chosen->deepCopy() : Value(""));
}

// Replaces the whole set of rules, unlike overrideUser, which merges.
void PlayerState::overrideRules(const Value& members)
{
    if (!members.isKeyed())
        return;
    std::lock_guard lock(m_mutex);
    m_rulesOverride = members.deepCopy();
}

// Changes pieces already placed, matched by mdid; an mdid that matches none is ignored and no
// piece is added. Members not named in a change keep their values.
void PlayerState::overridePlaced(const Value& pieces)
{
    if (!pieces.isArray())
        return;
    std::lock_guard lock(m_mutex);
    for (const Value& change : pieces.items()) {
        if (!change.isKeyed() || !change.find("mdid"))
            continue;
        const std::int64_t mdid = storeNumber(change, "mdid");
        for (Value& piece : m_placed.mutableItems()) {
            if (storeNumber(piece, "mdid") != mdid)
                continue;
            // The mdid is what the match was made on, so it is left in the form the piece has.
            for (const auto& [key, value] : change.entries())
                if (key != "mdid")
                    piece.set(key, value.deepCopy());
        }
    }
}

void PlayerState::overrideMissionsFirst(const Value& storyMissions)
{
    if (!storyMissions.isKeyed())
        return;
    std::lock_guard lock(m_mutex);
    m_missionsFirst = storyMissions.deepCopy();
}

// Moves the missions listed under a chapter's stid to the front of that chapter and takes them out
// of the others. With chapter 1 holding 1, 2, 3, chapter 2 holding 4, 5 and the entry "1" listing
// 5, 2, chapter 1 becomes 5, 2, 1, 3 and chapter 2 keeps 4. The argument itself is not changed,
// and it is returned as it came when there is no order to apply or no list of stories.
Value PlayerState::storiesFor(const Value& stories) const
{
    std::lock_guard lock(m_mutex);
    const Value* list = stories.isKeyed() ? stories.find("stories") : nullptr;
    if (!m_missionsFirst.isKeyed() || m_missionsFirst.entries().empty() || !list || !list->isArray())
        return stories;
    Value chapters = list->deepCopy();
    // Each entry works on the chapters as the entries before it left them.
    for (const auto& entry : m_missionsFirst.entries()) {
        const auto& stid = entry.first;
        const Value& mids = entry.second;
        if (!mids.isArray())
            continue;
        auto named = [&](const Value& mission) {
            for (const Value& mid : mids.items())
                if (storeNumber(mission, "mid") == longLongValueOf(mid))
                    return true;
            return false;
        };
        // The missions named, taken from whichever chapter held them, in the order named.
        Value moved = Value::array();
        // Collected before the chapters are rewritten below, since that takes the named missions
        // out of their old places. The outer loop runs over the ids, which gives the order named.
        for (const Value& mid : mids.items())
            for (const Value& chapter : chapters.items())
                for (const Value& mission : chapter["missions"].items())
                    if (storeNumber(mission, "mid") == longLongValueOf(mid))
                        moved.append(mission.deepCopy());
        for (Value& chapter : chapters.mutableItems()) {
            if (!chapter.isKeyed() || !chapter["missions"].isArray())
                continue;
            // The key is text, so the chapter's number is compared in its plain decimal form.
            const bool target = std::to_string(storeNumber(chapter, "stid")) == stid;
            Value missions = Value::array();
            if (target) {
                for (const Value& mission : moved.items()) {
                    Value copy = mission.deepCopy();
                    // A moved mission must name its new chapter as parent, not the one it came
                    // from.
                    copy.set("parent_stid", Value(stid));
                    missions.append(std::move(copy));
                }
            }
            for (const Value& mission : chapter["missions"].items())
                if (!named(mission))
                    missions.append(mission.deepCopy());
            chapter.set("missions", std::move(missions));
        }
    }
    // A chapter left without missions has no page.
    Value kept = Value::array();
    // Only a real but empty missions array drops a chapter; one that is not keyed or has no such
    // array is passed through.
    for (const Value& chapter : chapters.items())
        if (!chapter.isKeyed() || !chapter["missions"].isArray() || chapter["missions"].size() > 0)
            kept.append(chapter.deepCopy());
    Value reply = stories.deepCopy();
    reply.set("stories", std::move(kept));
    return reply;
}

// Saves a tutorial stage and pays the presents for the stages it passes. The stage must be a
// string of two digits, so "05" is accepted and "5" or the number 5 is refused. It is stored as
// the text received but compared as a number.
Value PlayerState::updateTutorialStage(const Value& arguments)
{
    const Value stage = arguments.isArray() && arguments.size() >= 2 ? arguments.at(1) : Value();
    const std::string text = stage.isString() ? stage.asString() : std::string();
    // The casts are needed because isdigit is undefined for negative char values. With two digits
    // assured, the std::stoll below cannot throw.
    const bool twoDigits = text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0]))
        && std::isdigit(static_cast<unsigned char>(text[1]));
    if (!twoDigits)
        return ReplyEnvelope::refusal(kBadArguments, "user.updateTutorialStage takes [user id, stage of two digits]");
    std::lock_guard lock(m_mutex);
    const std::int64_t reached = storeNumber(m_user, "tutorial_stage");
    const std::int64_t saved = std::stoll(text);
    Dictionary reply;
    // A stage once reached stays: a save that comes again (a relaunch repeats the steps since the
    // last save) or late changes nothing and pays nothing.
    if (saved <= reached) {
        reply.set("dataVO", Value(Dictionary({ { "tutorial_stage", m_user["tutorial_stage"].deepCopy() } })));
        return Value(std::move(reply));
    }
    // Taken before any write, as questProgress finds the paid silver by comparing against it.
    const Value userBefore = m_user.deepCopy();
    m_user.set("tutorial_stage", Value(text));
    // Pays every present above the old stage and up to the new one, so a save that skips a stage
    // loses nothing: from 15 to 17 pays 1000 + 2000 = 3000, from 16 to 17 only 2000. The
    // comparison uses the stage read before the write above.
    for (const TutorialPresent& present : kTutorialPresents)
        if (reached < present.stage && present.stage <= saved)
            storeSetNumber(m_user, "ingame_cash", amountSum(storeNumber(m_user, "ingame_cash"), present.silver));
    reply.set("dataVO", Value(Dictionary({ { "tutorial_stage", Value(text) } })));
    // The client shows the present as this record brings it, never before.
    if (Value progress = questProgress(userBefore, Value::array()); !progress.isNullish())
        reply.set("questVOs", progress);
    return Value(std::move(reply));
}

} // namespace tessaly::devserver
