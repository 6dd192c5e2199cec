/*
 * Sells time crystals for gold or silver and spends them on story chapters. Both purchases find
 * the crystal material through the same lookup, run every check before the first change to the
 * player, and answer a shop record with the material holdings added as its payload. The tier
 * purchase takes no lock itself and relies on its caller holding m_mutex, while the chapter
 * purchase locks it.
 */
#include "PlayerState.h"
#include "ReplyEnvelope.h"
#include "foundation/StringUtils.h"
#include "server/WireKinds.h"

namespace tessaly::devserver {

namespace {

constexpr const char* kCrystalChapterSource = "crystal_story";
constexpr std::int64_t kGoldCurrency = 2;
constexpr std::int64_t kSilverCurrency = 1;

std::int64_t crystalNumber(const Value& record, std::string_view key)
{
    return longLongValueOf(record[key]);
}

// Keeps the form the member already has: text "50" lowered by 30 becomes text "20", while a number
// or an absent member is written as an integer.
void crystalSetNumber(Value& record, const std::string& key, std::int64_t value)
{
    const Value* existing = record.find(key);
    if (existing && existing->isString())
        record.set(key, std::to_string(value));
    else
        record.set(key, Value::integer(value));
}

Value unlockedItem(int type, std::int64_t id)
{
    Dictionary item;
    item.set("item_type", Value::integer(type));
    item.set("item_id", Value::integer(id));
    return Value::object("UserUnlockedItemsVO", std::move(item));
}

} // namespace

// A held record wins whatever its quantity; otherwise the map's order gives the lowest matching
// did. Empty means no such material exists, and both purchases refuse on it.
std::string PlayerState::crystalDid() const
{
    for (const Value& holding : m_materials.items())
        if (crystalNumber(holding, "kind") == wireNumber(DecorationKind::TimeCrystal))
            return stringValueOf(holding["did"]);
    for (const auto& [did, definition] : m_definitions)
        if (crystalNumber(definition, "kind") == wireNumber(DecorationKind::TimeCrystal))
            return std::to_string(did);
    return "";
}

// An empty optional means the arguments name no tier, so the caller can try another kind of offer;
// a refusal is a filled optional and ends the search.
std::optional<Value> PlayerState::buyCrystalTier(const Value& arguments)
{
    if (stringValueOf(arguments.at(0)) != wireText(PurchaseKind::Pack))
        return std::nullopt;
    const std::int64_t id = longLongValueOf(arguments.at(1));
    for (const Value& row : m_crystalCosts.items()) {
        if (!row.isKeyed() || crystalNumber(row, "id") != id)
            continue;
        const std::int64_t currency = crystalNumber(row, "currency");
        if (currency != kGoldCurrency && currency != kSilverCurrency)
            return ReplyEnvelope::refusal(kBadArguments, "crystal tier " + std::to_string(id) + " has no currency");
        const char* purse = currency == kGoldCurrency ? "real_cash" : "ingame_cash";
        // A negative cost counts as 0, so subtracting it cannot add money to the purse.
        const std::int64_t cost = std::max<std::int64_t>(0, crystalNumber(row, "cost"));
        if (crystalNumber(m_user, purse) < cost)
            return ReplyEnvelope::refusal(
                kNotEnoughCash, currency == kGoldCurrency ? "not enough gold" : "not enough silver");
        const std::string did = crystalDid();
        if (did.empty())
            return ReplyEnvelope::refusal(kUnknownItem, "no time-crystal material");
        // The first change to the player; each refusal above returns with purse and crystals
        // untouched.
        crystalSetNumber(m_user, purse, crystalNumber(m_user, purse) - cost);
        addMaterial(did, std::max<std::int64_t>(0, crystalNumber(row, "quantity")));
        Value reply = shopRecord(Value::array());
        reply.set("payload", materialsPayload());
        return reply;
    }
    return std::nullopt;
}

// The size test comes first because the source is read from index 5.
bool PlayerState::isCrystalChapter(const Value& arguments)
{
    return arguments.isArray() && arguments.size() >= 6
        && stringValueOf(arguments.at(0)) == wireText(PurchaseKind::Chapter)
        && stringValueOf(arguments.at(5)) == kCrystalChapterSource;
}

// Expects arguments that isCrystalChapter accepted. The chapter must appear both among the crystal
// offers, which give the price, and among the stories, which give its missions.
Value PlayerState::buyCrystalChapter(const Value& arguments, const Value& storiesRecord)
{
    std::lock_guard lock(m_mutex);
    const std::int64_t stid = longLongValueOf(arguments.at(1));
    const Value* offer = nullptr;
    for (const Value& candidate : storiesRecord["crystal_stories"].items())
        if (candidate.isKeyed() && crystalNumber(candidate, "stid") == stid)
            offer = &candidate;
    const Value* chapter = nullptr;
    for (const Value& story : storiesRecord["stories"].items())
        if (story.isKeyed() && crystalNumber(story, "stid") == stid)
            chapter = &story;
    if (!offer || !chapter)
        return ReplyEnvelope::refusal(kUnknownItem, "no time-crystal chapter " + std::to_string(stid));
    bool owned = false;
    for (const Value& item : m_unlocked.items())
        owned = owned
            || (crystalNumber(item, "item_type") == wireNumber(UnlockedItemType::Story)
                && crystalNumber(item, "item_id") == stid);
    // A chapter already owned skips payment and unlocking but still gets the normal reply, so a
    // repeated request costs nothing.
    if (!owned) {
        const std::int64_t price = std::max<std::int64_t>(0, crystalNumber(*offer, "crystal_req"));
        const std::string did = crystalDid();
        if (did.empty() || materialHeld(did) < price)
            return ReplyEnvelope::refusal(kNotEnoughCash, "not enough time crystals");
        // With 12 crystals held and a price of 10, 2 remain; the chapter is then listed ahead of
        // its missions.
        addMaterial(did, -price);
        m_unlocked.append(unlockedItem(wireNumber(UnlockedItemType::Story), stid));
        for (const Value& mission : (*chapter)["missions"].items())
            if (mission.isKeyed())
                m_unlocked.append(unlockedItem(wireNumber(UnlockedItemType::Mission), crystalNumber(mission, "mid")));
    }
    // Sends the whole unlock list, not only the entries just added.
    Value reply = shopRecord(Value::array(), m_unlocked.deepCopy());
    reply.set("payload", materialsPayload());
    return reply;
}

} // namespace tessaly::devserver
