/*
 * Keeps the player's holdings of materials and raises placed buildings one stage at a time.
 * Materials are records in m_materials with a did and a count, read through materialHeld() and
 * changed through addMaterial(), and materialsPayload() copies them into replies. Those three take
 * no lock, so their caller must hold m_mutex. buyMaterial() and upgradeStage() make their refusals
 * before they change anything, so a refused call leaves purse, materials and building as they
 * were.
 */
#include "PlayerState.h"
#include "SavedState.h"

#include "ReplyEnvelope.h"
#include "foundation/StringUtils.h"
#include "server/WireKinds.h"

#include <algorithm>

namespace tessaly::devserver {

namespace {

std::int64_t upgradeNumber(const Value& record, std::string_view key)
{
    return longLongValueOf(record[key]);
}

// Keeps a counter in the form it had, text or integer: text "20" set to 12 becomes text "12". A
// key not there yet is created as an integer.
void setUpgradeNumber(Value& record, const std::string& key, std::int64_t value)
{
    const Value* existing = record.find(key);
    if (existing && existing->isString())
        record.set(key, std::to_string(value));
    else
        record.set(key, Value::integer(value));
}

// The footprint class of a requirement row, as the client keys it.
std::string dimensionOf(const Value& size)
{
    // A size is an index into this table, compared as text: "3" gives 2x1. Anything outside 0 to 5
    // matches no row the upgrade looks for.
    static const char* const kDimensions[] = { "all", "1x1", "1x2", "2x1", "2x2", "3x3" };
    const std::string text = stringValueOf(size);
    for (int i = 0; i < 6; ++i) {
        if (text == std::to_string(i))
            return kDimensions[i];
    }
    return "";
}

// The record of a keyed call, whether it came as the arguments or as their first element.
const Value& keyedArguments(const Value& arguments)
{
    // The result refers into the arguments, so it must not outlive them.
    return arguments.isArray() && arguments.size() > 0 ? arguments.at(0) : arguments;
}

} // namespace

Value PlayerState::materialsPayload() const
{
    Dictionary payload;
    payload.set("nonplaceable_inventory", m_materials.deepCopy());
    return Value(std::move(payload));
}

std::int64_t PlayerState::materialHeld(const std::string& did) const
{
    for (const Value& holding : m_materials.items()) {
        if (stringValueOf(holding["did"]) == did)
            return upgradeNumber(holding, "count");
    }
    return 0;
}

// Changes the first holding with this did. A holding stays in the list even when its count runs
// down, and a did not held yet gets a record only when the change is positive, so taking away what
// is not there does nothing.
void PlayerState::addMaterial(const std::string& did, std::int64_t change)
{
    for (Value& holding : m_materials.mutableItems()) {
        if (stringValueOf(holding["did"]) == did) {
            setUpgradeNumber(holding, "count", amountSum(upgradeNumber(holding, "count"), change));
            return;
        }
    }
    if (change <= 0)
        return;
    const Value* item = definition(longLongValueOf(Value(did)));
    Dictionary members;
    members.set("uid", m_user["uid"]);
    members.set("did", did);
    members.set("kind", item ? Value::integer(upgradeNumber(*item, "kind")) : Value::integer(10));
    members.set("count", Value::integer(amountSum(0, change)));
    m_materials.append(Value::object("UserNonPlaceableVO", std::move(members)));
}

Value PlayerState::nonplaceableInventory() const
{
    std::lock_guard lock(m_mutex);
    Value payload = materialsPayload();
    // The player's whole record: the client replaces its stats with it.
    const Value user = m_user.deepCopy();
    // A user record that is not keyed has no entries to hand over, so an empty one is sent
    // instead.
    payload.set("simpleUserVO", Value::object("SimpleUserVO", user.isKeyed() ? user.entries() : Dictionary {}));
    Dictionary reply;
    reply.set("payload", payload);
    return Value(std::move(reply));
}

bool PlayerState::isMaterialKind(const Value& arguments)
{
    if (!arguments.isArray() || arguments.size() == 0)
        return false;
    const std::string kind = stringValueOf(arguments.at(0));
    return kind == wireText(PurchaseKind::SilverMaterial) || kind == wireText(PurchaseKind::GoldMaterial);
}

// Buys one unit per call. Any kind but GoldMaterial is charged in silver, so isMaterialKind() has
// to be asked first.
Value PlayerState::buyMaterial(const Value& arguments)
{
    std::lock_guard lock(m_mutex);
    const bool gold = stringValueOf(arguments.at(0)) == wireText(PurchaseKind::GoldMaterial);
    const std::string did = stringValueOf(arguments.at(1));
    const Value* item = definition(longLongValueOf(Value(did)));
    const std::int64_t kind = item ? upgradeNumber(*item, "kind") : 0;
    if (!item || (kind != wireNumber(DecorationKind::Material) && kind != wireNumber(DecorationKind::TimeCrystal)))
        return ReplyEnvelope::refusal(kUnknownItem, "no material " + did);
    // The purse decides which price of the definition applies: unlock_cost in gold,
    // ingame_cash_cost in silver. A negative price counts as 0.
    const std::int64_t price
        = std::max<std::int64_t>(0, upgradeNumber(*item, gold ? "unlock_cost" : "ingame_cash_cost"));
    const char* purse = gold ? "real_cash" : "ingame_cash";
    if (upgradeNumber(m_user, purse) < price)
        return ReplyEnvelope::refusal(kNotEnoughCash, std::string("not enough ") + (gold ? "gold" : "silver"));
    setUpgradeNumber(m_user, purse, upgradeNumber(m_user, purse) - price);
    addMaterial(did, 1);
    Value reply = shopRecord(Value::array());
    reply.set("payload", materialsPayload());
    return reply;
}

Value PlayerState::upgradeStage(const Value& arguments, const Value& requirements)
{
    std::lock_guard lock(m_mutex);
    const Value& call = keyedArguments(arguments);
    if (!call.isKeyed() || !call.contains("mdid") || !call.contains("toStage") || !call.contains("money_charged"))
        return ReplyEnvelope::refusal(kBadArguments, "museum.upgradeStage takes {mdid, toStage, money_charged}");
    const std::int64_t mdid = longLongValueOf(call["mdid"]);
    const std::ptrdiff_t at = placedIndex(mdid);
    if (at < 0)
        return ReplyEnvelope::refusal(kUnknownItem, "no placed building " + std::to_string(mdid));
    // This refers into m_placed, so the list must not grow or shrink before the piece is copied
    // into the reply.
    Value& piece = m_placed.mutableItems()[std::size_t(at)];
    const Value* item = definition(upgradeNumber(piece, "did"));
    if (!item)
        return ReplyEnvelope::refusal(kUnknownItem, "no definition for building " + std::to_string(mdid));
    const std::int64_t stage = upgradeNumber(piece, "cur_stage");
    const std::int64_t target = longLongValueOf(call["toStage"]);
    const std::int64_t last = upgradeNumber(*item, "is_upgradable");
    // Stages go up one at a time, and is_upgradable is read as the number of the last stage. A
    // building at stage 1 of 3 accepts 2 and refuses 1 and 3.
    if (target != stage + 1 || target > last)
        return ReplyEnvelope::refusal(kBadArguments,
            "building " + std::to_string(mdid) + " stands at stage " + std::to_string(stage) + " of "
                + std::to_string(last));

    // The rows of the stage: the building's own footprint, then every footprint.
    const std::string kind = stringValueOf((*item)["kind"]), subkind = stringValueOf((*item)["subkind"]);
    const std::string footprint
        = std::to_string(upgradeNumber(*item, "width")) + "x" + stringValueOf((*item)["length"]);
    std::vector<std::pair<std::string, std::int64_t>> needs;
    std::int64_t price = 0;
    if (requirements.isArray()) {
        for (const std::string& wanted : { footprint, std::string("all") }) {
            for (const Value& row : requirements.items()) {
                if (stringValueOf(row["kind"]) != kind || stringValueOf(row["subkind"]) != subkind
                    || upgradeNumber(row, "level") != target || dimensionOf(row["size"]) != wanted)
                    continue;
                const std::string material = stringValueOf(row["material"]);
                const std::int64_t need = std::max<std::int64_t>(0, upgradeNumber(row, "count"));
                const Value* materialItem = definition(longLongValueOf(Value(material)));
                // Materials the player lacks are paid for in gold within the same call. Needing 5,
                // holding 3 and a gold cost of 4 leaves 2 missing, which adds 8 to the price; the
                // 3 held are used up later.
                const std::int64_t missing = std::max<std::int64_t>(0, need - materialHeld(material));
                price += missing
                    * (materialItem ? std::max<std::int64_t>(0, upgradeNumber(*materialItem, "unlock_cost")) : 0);
                needs.emplace_back(material, need);
            }
        }
    }
    // "money_charged" is the client's check of the price, never the price.
    if (longLongValueOf(call["money_charged"]) != price)
        return ReplyEnvelope::refusal(kBadArguments, "the upgrade costs " + std::to_string(price) + " gold");
    if (upgradeNumber(m_user, "real_cash") < price)
        return ReplyEnvelope::refusal(kNotEnoughCash, "not enough gold");

    // From here on nothing refuses. The copy has to come before the first change, since
    // questProgress() is given the earlier record at the end.
    const Value userBefore = m_user.deepCopy();
    // Takes what is held, up to the need; the rest was already counted in gold.
    for (const auto& [material, need] : needs)
        addMaterial(material, -std::min(need, materialHeld(material)));
    setUpgradeNumber(m_user, "real_cash", upgradeNumber(m_user, "real_cash") - price);
    // Rewards are per tile: a 2 by 3 building whose row gives 10 xp earns 60.
    const std::int64_t tiles = upgradeNumber(*item, "width") * upgradeNumber(*item, "length");
    // Only the first matching row counts; with none, the stage still rises but earns nothing.
    for (const Value& result : m_upgradeResults.items()) {
        if (stringValueOf(result["kind"]) == kind && stringValueOf(result["subkind"]) == subkind
            && upgradeNumber(result, "level") == target) {
            setExperience(amountSum(upgradeNumber(m_user, "xp"), amountTimes(upgradeNumber(result, "xp"), tiles)));
            const std::int64_t reputation = amountSum(
                upgradeNumber(m_user, "reputation"), amountTimes(upgradeNumber(result, "reputation"), tiles));
            setUpgradeNumber(m_user, "reputation", reputation);
            // The highest reputation is what opens scenes, on the server as on the client.
            if (reputation > upgradeNumber(m_user, "max_reputation"))
                setUpgradeNumber(m_user, "max_reputation", reputation);
            break;
        }
    }
    // Set before the building is copied into md_vo, so the reply shows the new stage.
    setUpgradeNumber(piece, "cur_stage", target);

    Dictionary members;
    members.set("to_stage", Value::integer(target));
    // Read after the payment and the rewards, and sent as text whatever form the user record uses.
    for (const char* key : { "reputation", "max_energy", "real_cash" })
        members.set(key, std::to_string(upgradeNumber(m_user, key)));
    members.set("md_vo", piece.deepCopy());
    Dictionary reply;
    reply.set("dataVO", Value::object("UpgradeVO", std::move(members)));
    reply.set("payload", materialsPayload());
    // The experience the stage earned reaches the client as every counter change does.
    if (Value progress = questProgress(userBefore, Value::array()); !progress.isNullish())
        reply.set("questVOs", progress);
    return Value(std::move(reply));
}

} // namespace tessaly::devserver
