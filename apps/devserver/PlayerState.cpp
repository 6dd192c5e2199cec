/*
 * Keeps one player's garden, purse, energy and experience in memory and answers the client's shop,
 * building and garden calls by changing them. Seeding fills the state from a bootstrap record, and
 * later bootstraps lay the changed state back over the fixture. A bought piece goes to the placed
 * list or the inventory, and a construction is later completed through finish, which brings its
 * reputation. Calls from outside lock m_mutex, check the request and only then change anything;
 * the helpers they share take no lock and rely on the caller's. Experience gained by purchases and
 * scenes goes through setExperience, which also pays for levels.
 */
#include "PlayerState.h"
#include "SavedState.h"

#include "ReplyEnvelope.h"
#include "foundation/StringUtils.h"
#include "server/WireKinds.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tessaly::devserver {

namespace {

constexpr const char* kUser = "user";
constexpr const char* kPlaced = "museum_decorations";
constexpr const char* kInventory = "user_inventory";
constexpr const char* kDefinitions = "decoration_definitions";

std::int64_t number(const Value& record, std::string_view key)
{
    return longLongValueOf(record[key]);
}

// Writes a number in the form the field already has: the user record sends most counts as text.
void setNumber(Value& record, const std::string& key, std::int64_t value)
{
    // A field that is missing, or that holds something other than text, is written as an integer.
    // The client therefore keeps seeing the type it was first sent.
    const Value* existing = record.find(key);
    if (existing && existing->isString())
        record.set(key, std::to_string(value));
    else
        record.set(key, Value::integer(value));
}

Value argument(const Value& arguments, std::size_t index)
{
    // Arguments that are not an array read as null, so callers can test for a missing value with
    // isNullish instead of checking the shape again.
    return arguments.isArray() ? arguments.at(index) : Value();
}

// Makes the record of a newly owned piece. A negative x marks it as stored rather than standing in
// the garden, which is why in_use follows from x alone. cur_stage starts at "0" even for pieces
// that need no construction, so code that asks whether a piece is finished must also ask
// builtAtOnce.
Value building(
    std::int64_t mdid, const std::string& did, std::int64_t x, std::int64_t y, std::int64_t now, const Value& owner)
{
    Dictionary members;
    members.set("mdid", Value::integer(mdid));
    members.set("created_time", std::to_string(now));
    members.set("did", did);
    members.set("loc_x", std::to_string(x));
    members.set("loc_y", std::to_string(y));
    members.set("in_use", x >= 0 ? 1 : 0);
    members.set("b_rotation", "0");
    members.set("cur_stage", "0");
    members.set("time_to_upgrade", 0);
    members.set("source_id", "");
    members.set("source_kind", "");
    members.set("wonder_helps", Value::array());
    members.set("uid", owner);
    members.set("upgrade_stage", "0");
    return Value::object("MuseumDecorationVO", std::move(members));
}

// Pieces the client shows built from the start, with no construction to finish: paths,
// decorations and whatever is paid in gold.
bool builtAtOnce(const Value& item)
{
    const std::int64_t kind = number(item, "kind");
    // A wonder is finished by its neighbours, even one bought for gold: its reputation comes then.
    return kind != wireNumber(DecorationKind::Wonder)
        && (kind == wireNumber(DecorationKind::Path) || kind == wireNumber(DecorationKind::Decoration)
            || number(item, "real_cash_cost") != 0);
}

} // namespace

// Checks the whole shape it depends on before taking the lock, so a failed seed leaves the earlier
// state as it was. The user record is the only required part; lists that are missing or not arrays
// become empty ones. The state is held as deep copies, apart from the record passed in.
Status PlayerState::seed(const Value& bootstrapRecord)
{
    if (!bootstrapRecord.isKeyed())
        return Status::failure("the bootstrap record is not a keyed object");
    const Value& user = bootstrapRecord[kUser];
    if (!user.isKeyed())
        return Status::failure("the bootstrap record has no \"user\" record");
    std::lock_guard lock(m_mutex);
    m_user = user.deepCopy();
    m_placed = bootstrapRecord[kPlaced].isArray() ? bootstrapRecord[kPlaced].deepCopy() : Value::array();
    m_inventory = bootstrapRecord[kInventory].isArray() ? bootstrapRecord[kInventory].deepCopy() : Value::array();
    m_unlocked
        = bootstrapRecord["unlocked_items"].isArray() ? bootstrapRecord["unlocked_items"].deepCopy() : Value::array();
    m_definitions.clear();
    if (bootstrapRecord[kDefinitions].isArray()) {
        for (const Value& definition : bootstrapRecord[kDefinitions].items()) {
            // emplace keeps the first definition when two share a did; later ones are ignored.
            if (definition.isKeyed())
                m_definitions.emplace(number(definition, "did"), definition.deepCopy());
        }
    }
    // New pieces are numbered after the highest mdid found in either list, because a piece can
    // move between garden and inventory and must keep a number unique across both. With mdids 4
    // and 9 placed and 7 stored, the next piece gets 10; with no pieces it gets 1.
    std::int64_t highest = 0;
    for (const Value* list : { &m_placed, &m_inventory })
        for (const Value& item : list->items())
            highest = std::max(highest, number(item, "mdid"));
    m_nextMdid = highest + 1;
    m_hintPacks = bootstrapRecord["hint_jam_costs"].deepCopy();
    m_energyCosts
        = bootstrapRecord["energy_costs"].isArray() ? bootstrapRecord["energy_costs"].deepCopy() : Value::array();
    m_energyCanValue = number(bootstrapRecord, "energy_can_value");
    m_crystalCosts
        = bootstrapRecord["crystal_costs"].isArray() ? bootstrapRecord["crystal_costs"].deepCopy() : Value::array();
    m_materials = bootstrapRecord["nonplaceables_inventory"].isArray()
        ? bootstrapRecord["nonplaceables_inventory"].deepCopy()
        : Value::array();
    m_upgradeResults
        = bootstrapRecord["upgrade_results"].isArray() ? bootstrapRecord["upgrade_results"].deepCopy() : Value::array();
    const Value& perUnit = bootstrapRecord["instant_finish_time_per_unit"];
    // Without a rate in the record, one gold finishes 1800 seconds of construction; finishPrice
    // uses this figure.
    m_finishSecondsPerGold = perUnit.isNullish() ? 1800 : doubleValueOf(perUnit);
    m_energyInterval = number(bootstrapRecord["game_rules"], "energy_auto_regen_interval");
    m_levels = bootstrapRecord["levels"].isArray() ? bootstrapRecord["levels"].deepCopy() : Value::array();
    // The regeneration clock belongs to the state being replaced. Once it is dropped, the next
    // regainEnergy starts again from the elapsed time in the new user record.
    m_energySince.reset();
    // Needs both m_user and m_levels in place, since it looks up the row for the player's
    // experience; that is why it comes after the levels are read.
    applyLevelMaximum();
    m_seeded = true;
    return {};
}

bool PlayerState::isSeeded() const
{
    std::lock_guard lock(m_mutex);
    return m_seeded;
}

void PlayerState::reset()
{
    std::lock_guard lock(m_mutex);
    m_seeded = false;
    m_unfinishedOwner.clear();
    m_blitzLoad = {};
    m_user = Value();
    m_rulesOverride = Value();
    m_missionsFirst = Value();
    m_placed = Value();
    m_inventory = Value();
    m_definitions.clear();
    m_materials = Value::array();
    m_upgradeResults = Value::array();
    m_questsSeeded = false;
    m_quests = Value::array();
}

Value PlayerState::user() const
{
    std::lock_guard lock(m_mutex);
    return m_user.deepCopy();
}

// Builds the record for a launch by copying the fixture and replacing the parts the player can
// change. Content the player does not own, such as the definitions, passes through from the
// fixture. The result consists of copies, so the caller can edit it without touching the state.
Value PlayerState::bootstrapRecord(const Value& fixtureRecord) const
{
    Value record = fixtureRecord.deepCopy();
    std::lock_guard lock(m_mutex);
    record.set(kUser, m_user.deepCopy());
    record.set(kPlaced, m_placed.deepCopy());
    record.set(kInventory, m_inventory.deepCopy());
    record.set("unlocked_items", m_unlocked.deepCopy());
    // The override is merged key by key: rules it does not name keep the fixture's values. It
    // applies only where the fixture has a keyed "game_rules" to merge into.
    if (m_rulesOverride.isKeyed() && record["game_rules"].isKeyed()) {
        Value rules = record["game_rules"].deepCopy();
        for (const auto& [key, value] : m_rulesOverride.entries())
            rules.set(key, value.deepCopy());
        record.set("game_rules", rules);
    }
    record.set("nonplaceables_inventory", m_materials.deepCopy());
    // The player's own row of the rankings carries the garden's name as it is now.
    const Value name = m_user["garden_name"];
    for (const char* board : { "global_like_gardens_leaderboard", "recommended_gardens_leaderboard" }) {
        if (!record[board].isArray())
            continue;
        Value rows = record[board].deepCopy();
        for (Value& row : rows.mutableItems())
            if (row.isKeyed() && stringValueOf(row["uid"]) == stringValueOf(m_user["uid"])) {
                if (name.isString())
                    row.set("garden_name", name);
                // Its level is the player's now, not the content's.
                if (const Value* xp = m_user.find("xp"); xp && !xp->isNullish())
                    row.set(
                        "xp", row["xp"].isString() ? Value(stringValueOf(*xp)) : Value::integer(number(m_user, "xp")));
            }
        record.set(board, rows);
    }
    // Zero or less means that no scene is waiting, and then whatever "saved_mission" the fixture
    // carries stays as it is. The owner is added only when one is known.
    if (m_unfinishedMission > 0) {
        Value saved = Value::dictionary({ { "mid", Value(std::to_string(m_unfinishedMission)) } });
        if (!m_unfinishedOwner.empty())
            saved.set("uid", Value(m_unfinishedOwner));
        record.set("saved_mission", saved);
    }
    return record;
}

// Gives the player's own records without any fixture content. Unlike bootstrapRecord it includes
// "saved_mission" in every case, with null when nothing is unfinished.
Value PlayerState::snapshot() const
{
    std::lock_guard lock(m_mutex);
    Dictionary members;
    members.set(kUser, m_user.deepCopy());
    members.set(kPlaced, m_placed.deepCopy());
    members.set(kInventory, m_inventory.deepCopy());
    members.set("nonplaceables_inventory", m_materials.deepCopy());
    members.set("unlocked_items", m_unlocked.deepCopy());
    // The scene a launch would offer as unfinished, as "bootstrap.load" names it; null for none.
    Value saved;
    if (m_unfinishedMission > 0) {
        saved = Value::dictionary({ { "mid", Value(std::to_string(m_unfinishedMission)) } });
        if (!m_unfinishedOwner.empty())
            saved.set("uid", Value(m_unfinishedOwner));
    }
    members.set("saved_mission", saved);
    return Value(std::move(members));
}

// The pointer leads into m_definitions, which seed and reset clear, so it may be used only while
// the caller still holds m_mutex. An unknown did gives null, and callers must test for it.
const Value* PlayerState::definition(std::int64_t did) const
{
    auto it = m_definitions.find(did);
    return it == m_definitions.end() ? nullptr : &it->second;
}

// The common answer to shop calls: the player's figures as they are after the change, plus the
// pieces just made. The figures go out as integers even where the user record holds them as text.
// Call it after the state has been updated, because it reads m_user at that moment.
Value PlayerState::shopRecord(const Value& placedNow, const Value& unlocked) const
{
    Dictionary members;
    for (const char* key :
        { "xp", "ingame_cash", "real_cash", "max_energy", "energy", "reputation", "thermometer", "goggles", "flash" })
        members.set(key, Value::integer(number(m_user, key)));
    members.set("unlocked_items", unlocked);
    members.set("status", "ok");
    members.set("md_vos", placedNow);
    Dictionary reply;
    reply.set("dataVO", Value::object("ShopVO", std::move(members)));
    return Value(std::move(reply));
}

std::optional<std::string> PlayerState::expansionRefusal(
    const Value& item, std::int64_t quantity, bool stored, std::int64_t neighbours) const
{
    if (quantity != 1 || stored)
        return "is bought one at a time and placed";
    // The garden owned is judged from placed pieces only. With 12 x 12 owned, just 13 x 13 passes;
    // 14 x 14 or 13 x 12 is refused, and so is any expansion when no placed expansion gives a size
    // to grow from.
    const auto owned = gardenSize(m_placed);
    const std::int64_t width = number(item, "width");
    const std::int64_t length = number(item, "length");
    // Only the next size: exactly one larger on both sides than the garden owned now.
    if (!owned || width != owned->first + 1 || length != owned->second + 1)
        return "is not one larger than the "
            + (owned ? std::to_string(owned->first) + " x " + std::to_string(owned->second) : std::string("unsized"))
            + " garden";
    const std::int64_t required = number(item, "neighbor_req");
    if (neighbours < required)
        return "needs " + std::to_string(required) + " neighbours, the player has " + std::to_string(neighbours);
    return std::nullopt;
}

// Buys pieces in four steps: read the arguments, check item, place and price, take the payment,
// then make the records. Every refusal comes before the first change, so a refused purchase costs
// nothing. Packs go to buyStoreOffer, and kinds other than packs and buildings change nothing and
// get the current figures back.
Value PlayerState::buy(const Value& arguments, std::int64_t serverTime, std::int64_t neighbours)
{
    std::lock_guard lock(m_mutex);
    if (!arguments.isArray() || arguments.size() < 2)
        return ReplyEnvelope::refusal(
            kBadArguments, "shop.buyItems takes kind, itemId, qty, loc_x, loc_y, source, sourceMission");
    if (stringValueOf(argument(arguments, 0)) == wireText(PurchaseKind::Pack))
        return buyStoreOffer(arguments);
    if (stringValueOf(argument(arguments, 0)) != wireText(PurchaseKind::Building))
        return shopRecord(Value::array());

    const std::int64_t did = longLongValueOf(argument(arguments, 1));
    const Value* item = definition(did);
    if (!item)
        return ReplyEnvelope::refusal(kUnknownItem, "no building definition " + std::to_string(did));
    const Value quantityArgument = argument(arguments, 2);
    const std::int64_t quantity = quantityArgument.isNullish() ? 1 : longLongValueOf(quantityArgument);
    if (quantity < 1 || quantity > kMaxQuantity)
        return ReplyEnvelope::refusal(kBadArguments, "quantity out of range");
    const Value xArgument = argument(arguments, 3);
    const Value yArgument = argument(arguments, 4);
    const std::int64_t x = xArgument.isNullish() ? -1 : longLongValueOf(xArgument);
    const std::int64_t y = yArgument.isNullish() ? -1 : longLongValueOf(yArgument);
    // Only -1 for both coordinates, or both left out, sends the piece to the inventory. A single
    // -1 counts as a cell, which misplaced then refuses.
    const bool stored = x == -1 && y == -1;
    if (number(*item, "kind") == wireNumber(DecorationKind::Expansion)) {
        if (auto refused = expansionRefusal(*item, quantity, stored, neighbours))
            return ReplyEnvelope::refusal(kBadArguments, "expansion " + std::to_string(did) + " " + *refused);
    }
    if (!stored) {
        if (auto why = misplaced(*item, x, y, 0, m_placed))
            return ReplyEnvelope::refusal(kBadArguments, "building " + std::to_string(did) + " " + *why);
    }

    // Negative prices count as zero. Silver is charged whenever there is a silver price, even if
    // the item also has a gold one, and a free item counts as a silver purchase of 0. With silver
    // 0, gold 5 and a quantity of 3, the cost is 15 gold.
    const std::int64_t silverPrice = std::max<std::int64_t>(0, number(*item, "ingame_cash_cost"));
    const std::int64_t goldPrice = std::max<std::int64_t>(0, number(*item, "real_cash_cost"));
    const bool paidInSilver = silverPrice > 0 || goldPrice == 0;
    const char* purse = paidInSilver ? "ingame_cash" : "real_cash";
    const std::int64_t cost = (paidInSilver ? silverPrice : goldPrice) * quantity;
    const std::int64_t balance = number(m_user, purse);
    if (balance < cost)
        return ReplyEnvelope::refusal(kNotEnoughCash, paidInSilver ? "not enough silver" : "not enough gold");

    // The payment must be written before the experience. setExperience may add level rewards to
    // the same purse, and writing the balance read above after that would wipe them out.
    setNumber(m_user, purse, balance - cost);
    setExperience(amountSum(number(m_user, "xp"), amountTimes(number(*item, "xp"), quantity)));
    // A building's reputation counts once its construction is done (finish below): the client
    // adds what running constructions will bring to the player's own figure itself. What the
    // client shows built at once (paths, decorations, gold-priced pieces) counts now.
    if (builtAtOnce(*item)) {
        const std::int64_t reputation
            = amountSum(number(m_user, "reputation"), amountTimes(number(*item, "reputation"), quantity));
        // max_reputation is a high-water mark: it rises with the reputation here and in finish,
        // and selling lowers the reputation without touching it.
        setNumber(m_user, "reputation", reputation);
        if (reputation > number(m_user, "max_reputation"))
            setNumber(m_user, "max_reputation", reputation);
    }

    Value made = Value::array();
    for (std::int64_t i = 0; i < quantity; ++i) {
        // Each copy gets its own mdid, taken while the lock is held, so two purchases cannot
        // receive the same number.
        Value piece = building(m_nextMdid++, std::to_string(did), x, y, serverTime, m_user["uid"]);
        (stored ? m_inventory : m_placed).append(piece);
        made.append(piece.deepCopy());
    }
    return shopRecord(made);
}

// Sells hint tools for gold. It takes no lock although it reads and writes m_user, so its caller
// must hold m_mutex. The price and the amount received both scale with the number of packs: 3
// packs of 10 at 5 gold each cost 15 gold and add 30.
Value PlayerState::buyHintPack(const Value& arguments)
{
    const std::int64_t id = longLongValueOf(argument(arguments, 1));
    const Value quantityArgument = argument(arguments, 2);
    const std::int64_t packs = quantityArgument.isNullish() ? 1 : longLongValueOf(quantityArgument);
    if (packs < 1 || packs > kMaxQuantity)
        return ReplyEnvelope::refusal(kBadArguments, "quantity out of range");
    for (const char* tool : { "goggles", "thermometer", "flash" }) {
        const Value& offers = m_hintPacks.isKeyed() ? m_hintPacks[tool] : Value();
        for (const Value& offer : offers.items()) {
            // The first offer with the requested id decides, and the list it stands in names the
            // tool it fills. Tools are searched in the order goggles, thermometer, flash, so an id
            // used twice would resolve to the earlier one.
            if (!offer.isKeyed() || number(offer, "id") != id)
                continue;
            const std::int64_t cost = std::max<std::int64_t>(0, number(offer, "cost")) * packs;
            const std::int64_t gold = number(m_user, "real_cash");
            if (gold < cost)
                return ReplyEnvelope::refusal(kNotEnoughCash, "not enough gold");
            setNumber(m_user, "real_cash", gold - cost);
            setNumber(m_user, tool, amountSum(number(m_user, tool), amountTimes(number(offer, "quantity"), packs)));
            return shopRecord(Value::array());
        }
    }
    return ReplyEnvelope::refusal(kUnknownItem, "no hint pack " + std::to_string(id));
}

// Both arguments are read and the name is checked before either field is written, so an empty name
// leaves the old name and the old avatar in place. The avatar is stored as an integer whatever
// form it arrived in.
Value PlayerState::setGardenInfo(const Value& arguments)
{
    std::lock_guard lock(m_mutex);
    if (!arguments.isArray() || arguments.size() < 2)
        return ReplyEnvelope::refusal(kBadArguments, "user.setGardenInfo takes gardenName and avatarId");
    const std::string name = stringValueOf(argument(arguments, 0));
    if (name.empty())
        return ReplyEnvelope::refusal(kBadArguments, "a garden needs a name");
    const Value avatar = Value::integer(longLongValueOf(argument(arguments, 1)));
    m_user.set("garden_name", Value(name));
    m_user.set("profile_pic_id", avatar);
    return Value(Dictionary(
        { { "dataVO", Value(Dictionary({ { "garden_name", Value(name) }, { "profile_pic_id", avatar } })) } }));
}

// Overwrites or adds members exactly as given. It does not go through setNumber or setExperience,
// so types are not adapted and changing "xp" here pays no level reward. The reply carries the
// complete user record, not only the members changed.
Value PlayerState::setUserMembers(const std::vector<std::pair<std::string, Value>>& members)
{
    std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : members)
        m_user.set(key, value);
    // The client reads the answer as its player summary record.
    Dictionary summary;
    for (const auto& [key, value] : m_user.entries())
        summary.set(key, value.deepCopy());
    Value record = Value::object("SimpleUserVO", std::move(summary));
    return Value(Dictionary({ { "payload", Value(Dictionary({ { "simpleUserVO", record } })) } }));
}

// Removes a placed piece and pays back part of its price. Only m_placed is searched, so a piece
// kept in the inventory is reported as unknown. A piece whose definition is missing can still be
// sold, but brings no refund and costs no reputation.
Value PlayerState::sell(const Value& arguments)
{
    std::lock_guard lock(m_mutex);
    if (!arguments.isArray() || arguments.size() < 2)
        return ReplyEnvelope::refusal(kBadArguments, "shop.sellItem takes kind and itemId");
    if (stringValueOf(argument(arguments, 0)) != wireText(PurchaseKind::Building))
        return ReplyEnvelope::refusal(kBadArguments, "only buildings (kind 1) are sold");
    const std::int64_t mdid = longLongValueOf(argument(arguments, 1));
    auto& pieces = m_placed.mutableItems();
    auto it = std::find_if(pieces.begin(), pieces.end(), [&](const Value& p) { return number(p, "mdid") == mdid; });
    if (it == pieces.end())
        return ReplyEnvelope::refusal(kUnknownItem, "no placed building " + std::to_string(mdid));

    std::int64_t refund = 0;
    std::int64_t reputationLost = 0;
    if (const Value* item = definition(number(*it, "did"))) {
        // A silver price of 250 refunds 50 silver, and a price of 3 gold refunds 600 silver. An
        // item with both prices, or with neither, falls through both branches and refunds nothing.
        const double silver = doubleValueOf((*item)["ingame_cash_cost"]);
        const double gold = doubleValueOf((*item)["real_cash_cost"]);
        // What the sell popup promises: a fifth of a silver price, 200 silver for each gold.
        if (silver > 0 && gold == 0)
            refund = static_cast<std::int64_t>(std::round(silver * 0.2));
        else if (silver == 0 && gold > 0)
            refund = static_cast<std::int64_t>(gold * 200);
        // Only a finished building had brought its reputation.
        if (number(*it, "cur_stage") > 0 || builtAtOnce(*item))
            reputationLost = number(*item, "reputation");
    }
    // The erase comes after the last use of the iterator, which it makes invalid.
    pieces.erase(it);
    setNumber(m_user, "ingame_cash", amountSum(number(m_user, "ingame_cash"), refund));
    // The floor of 0 covers a player whose reputation is already smaller than what the piece would
    // take away.
    setNumber(m_user, "reputation", std::max<std::int64_t>(0, number(m_user, "reputation") - reputationLost));
    return shopRecord(Value::array());
}

Value PlayerState::decorations() const
{
    std::lock_guard lock(m_mutex);
    Value list = Value::array();
    for (const auto& [did, item] : m_definitions)
        list.append(item.deepCopy());
    Dictionary data;
    data.set("decoration_info", std::move(list));
    Dictionary reply;
    reply.set("dataVO", Value(std::move(data)));
    return Value(std::move(reply));
}

// Finds the garden's sides from the expansions among the given pieces. Width and length are each
// the largest found, not a sum, so smaller expansions bought earlier add nothing. Without an
// expansion there is no size, and each caller decides what that means: expansionRefusal refuses,
// while misplaced falls back to the largest side. The list is a parameter so that decorate can ask
// about a layout that is not yet in force.
std::optional<std::pair<std::int64_t, std::int64_t>> PlayerState::gardenSize(const Value& placed) const
{
    std::optional<std::pair<std::int64_t, std::int64_t>> size;
    for (const Value& piece : placed.items()) {
        const Value* item = definition(number(piece, "did"));
        if (!item || number(*item, "kind") != wireNumber(DecorationKind::Expansion))
            continue;
        // Never larger than the client draws: a garden it cannot show has no cells to place on.
        const std::int64_t width = std::min(number(*item, "width"), kLargestGardenSide);
        const std::int64_t length = std::min(number(*item, "length"), kLargestGardenSide);
        size = std::pair { std::max(width, size ? size->first : 0), std::max(length, size ? size->second : 0) };
    }
    return size;
}

// Returns the reason a piece may not stand at a cell, worded to follow "building <id> ", or
// nothing when it may. Only the garden's edges are checked; overlap with other pieces is not.
std::optional<std::string> PlayerState::misplaced(
    const Value& item, std::int64_t x, std::int64_t z, std::int64_t rotation, const Value& placed) const
{
    const std::string cell = "(" + std::to_string(x) + ", " + std::to_string(z) + ")";
    if (x < 0 || z < 0)
        return "cannot stand at " + cell;
    // An expansion sizes the garden and stands nowhere in it.
    if (number(item, "kind") == wireNumber(DecorationKind::Expansion))
        return std::nullopt;
    const auto [sideX, sideZ] = gardenSize(placed).value_or(std::pair { kLargestGardenSide, kLargestGardenSide });
    // Rotation 1 swaps the sides, so a 2 x 3 piece takes 3 x 2 cells; other rotations leave them
    // as defined. A side that is missing or zero counts as one cell. In a garden 12 wide, a piece
    // 3 wide may stand at x 9 but not at 10.
    const bool flipped = rotation == 1;
    const std::int64_t width = std::max<std::int64_t>(1, number(item, flipped ? "length" : "width"));
    const std::int64_t length = std::max<std::int64_t>(1, number(item, flipped ? "width" : "length"));
    // Compared as room left, never as a sum: no cell, however large, can overflow past the edge.
    if (width > sideX || length > sideZ || x > sideX - width || z > sideZ - length)
        return "leaves the " + std::to_string(sideX) + " x " + std::to_string(sideZ) + " garden at " + cell;
    return std::nullopt;
}

// Applies a batch of layout changes completely or not at all. Moves are done first, then removals,
// then the moved pieces are checked against the finished layout, and only then do the copies
// replace the real lists.
Value PlayerState::decorate(const Value& arguments)
{
    std::lock_guard lock(m_mutex);
    const Value batch = argument(arguments, 1);
    if (!batch.isKeyed())
        return ReplyEnvelope::refusal(kBadArguments, "museum.decorate takes user id and a MuseumConfigUpdateVO");
    // Worked on copies, so that a refused batch changes nothing.
    Value placed = m_placed.deepCopy();
    Value stored = m_inventory.deepCopy();
    // Gives the position of a piece or -1. A position is good only until the list changes, so it
    // is looked up afresh for each piece.
    auto findIn = [](Value& list, std::int64_t mdid) -> std::ptrdiff_t {
        const auto& items = list.items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (number(items[i], "mdid") == mdid)
                return std::ptrdiff_t(i);
        return -1;
    };
    const Value& moved = batch["repositioned"];
    std::set<std::int64_t> movedPieces;
    // A missing or malformed list counts as empty, so a batch may hold only moves or only
    // removals.
    for (const Value& piece : moved.isArray() ? moved.items() : std::vector<Value> {}) {
        const std::int64_t mdid = number(piece, "mdid");
        movedPieces.insert(mdid);
        std::ptrdiff_t at = findIn(placed, mdid);
        if (at < 0) {
            const std::ptrdiff_t kept = findIn(stored, mdid);
            if (kept < 0)
                return ReplyEnvelope::refusal(kUnknownItem, "no building " + std::to_string(mdid));
            // A piece coming out of storage is appended to the garden, so it is the last one
            // there, and then erased from the inventory. After this both cases go on with a valid
            // position in placed.
            placed.append(stored.items()[std::size_t(kept)]);
            stored.mutableItems().erase(stored.mutableItems().begin() + kept);
            at = std::ptrdiff_t(placed.size()) - 1;
        }
        Value& target = placed.mutableItems()[std::size_t(at)];
        setNumber(target, "loc_x", number(piece, "loc_x"));
        setNumber(target, "loc_y", number(piece, "loc_y"));
        setNumber(target, "b_rotation", number(piece, "b_rotation"));
        target.set("in_use", Value::integer(1));
    }
    // Because removals follow the moves, a piece named in both lists ends up in the inventory. It
    // is then no longer among the placed pieces, so its new cell is not judged.
    const Value& removed = batch["removed"];
    for (const Value& piece : removed.isArray() ? removed.items() : std::vector<Value> {}) {
        const std::int64_t mdid = number(piece, "mdid");
        const std::ptrdiff_t at = findIn(placed, mdid);
        if (at < 0) {
            if (findIn(stored, mdid) < 0)
                return ReplyEnvelope::refusal(kUnknownItem, "no building " + std::to_string(mdid));
            continue; // already stored
        }
        // Copied out before the erase, which would destroy the element. The cell -1, -1 and in_use
        // 0 are the same marks that buy gives a stored piece.
        Value taken = placed.items()[std::size_t(at)];
        placed.mutableItems().erase(placed.mutableItems().begin() + at);
        setNumber(taken, "loc_x", -1);
        setNumber(taken, "loc_y", -1);
        taken.set("in_use", Value::integer(0));
        stored.append(std::move(taken));
    }
    // Every piece the batch places keeps inside the garden its owned expansions make. Pieces it
    // leaves alone are not judged: one stray record must not block every later layout.
    for (const Value& piece : placed.items()) {
        if (!movedPieces.contains(number(piece, "mdid")))
            continue;
        const Value* item = definition(number(piece, "did"));
        if (!item)
            continue;
        // The size comes from the batch's own result, so an expansion put into storage by the same
        // batch no longer counts, and one brought out already does.
        if (auto why
            = misplaced(*item, number(piece, "loc_x"), number(piece, "loc_y"), number(piece, "b_rotation"), placed))
            return ReplyEnvelope::refusal(
                kBadArguments, "building " + std::to_string(number(piece, "mdid")) + " " + *why);
    }
    // No refusal can follow from here on, so both lists change together and no piece is lost or
    // held twice.
    m_placed = std::move(placed);
    m_inventory = std::move(stored);

    Dictionary result;
    result.set("reputation", Value::integer(number(m_user, "reputation")));
    result.set("max_energy", Value::integer(number(m_user, "max_energy")));
    result.set("energy", Value::integer(number(m_user, "energy")));
    result.set("time_elapsed_for_energy_regen", Value::integer(number(m_user, "time_elapsed_for_energy_regen")));
    result.set("repositioned", Value::array());
    result.set("removed", true);
    Dictionary reply;
    reply.set("dataVO", Value::object("MuseumResultUpdateVO", std::move(result)));
    return Value(std::move(reply));
}

// Adds a scene's winnings to the player. The fixture's numbers are the rewards, and in the
// returned record they are replaced by the player's new totals as text: 500 silver held and a
// reward of 40 become "540". A member the fixture lacks is neither added nor reported.
Value PlayerState::addSceneRewards(const Value& fixtureRecord)
{
    std::lock_guard lock(m_mutex);
    Value record = fixtureRecord.deepCopy();
    Value won = Value::array();
    // Experience has to come first. A level gained sets the energy to the new maximum and adds
    // silver and gold; the later steps read those new figures and add to them. With a maximum of
    // 30 and an energy reward of 5 the player ends at 35, while the other order would lose the 5.
    for (const char* key : { "xp", "energy", "ingame_cash", "real_cash" }) {
        if (!fixtureRecord.find(key))
            continue;
        const std::int64_t reward = number(fixtureRecord, key);
        const std::int64_t total = amountSum(number(m_user, key), reward);
        if (std::string_view(key) == "xp")
            setExperience(total);
        else
            setNumber(m_user, key, total);
        record.set(key, Value(std::to_string(total)));
        // Silver and experience have their own members; the gold is named among the rewards.
        if (std::string_view(key) == "real_cash" && reward > 0)
            won.append(Value(Dictionary({ { "type", Value("real_cash") }, { "amount", Value::integer(reward) } })));
    }
    record.set("reward", won);
    return record;
}

// Turns remaining seconds into gold by rounding to the nearest unit, but never below 1 while time
// remains. At 1800 seconds per gold, 600 seconds cost 1, 2700 cost 2 and 4000 cost 2. The negated
// comparison also catches a rate that is not a number, and a zero rate never reaches the division.
std::int64_t PlayerState::finishPrice(std::int64_t seconds, double secondsPerUnit)
{
    if (seconds <= 0 || !(secondsPerUnit > 0))
        return 0;
    if (double(seconds) < secondsPerUnit / 2)
        return 1;
    return std::llround(double(seconds) / secondsPerUnit);
}

// Finds a piece in the garden by its mdid, or gives -1. The index stays right only while m_placed
// keeps its order, so it must be used under the same lock.
std::ptrdiff_t PlayerState::placedIndex(std::int64_t mdid) const
{
    const auto& items = m_placed.items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (number(items[i], "mdid") == mdid)
            return std::ptrdiff_t(i);
    return -1;
}

namespace {

// A wonder's first stage, or null when its definition has none.
Value firstStage(const Value& definition)
{
    const Value& stages = definition["wonder_stages"];
    return stages.isArray() && stages.size() > 0 ? stages.at(0) : Value();
}

} // namespace

// Counts the neighbours a wonder still lacks; zero or less means that it has enough. If it needs
// 10 and the wonder before it needs 6, a player with 2 neighbours lacks min(8, 4) = 4, one with 9
// lacks 1, and one with 12 gets -2. Callers must expect the negative result.
std::int64_t PlayerState::missingNeighbours(const Value& wonder, std::int64_t neighbours) const
{
    // As the client counts them: what the wonder needs beyond the neighbours there are, but never
    // more than its rise over the wonder before it (wonders ordered by their first stage's need).
    const std::int64_t required = number(firstStage(wonder), "req_friends");
    std::int64_t previous = 0;
    for (const auto& [did, definition] : m_definitions) {
        if (stringValueOf(definition["kind"]) != wireText(DecorationKind::Wonder) || firstStage(definition).isNullish())
            continue;
        const std::int64_t need = number(firstStage(definition), "req_friends");
        // Wonders with the same need are ordered by did, so that every wonder has a definite place
        // in the order.
        if (need < required || (need == required && did < number(wonder, "did")))
            previous = std::max(previous, need);
    }
    return std::min(required - neighbours, required - previous);
}

// Completes pieces that the caller has already checked and priced. It takes no lock and tests
// neither the indices nor the gold, so it may be called only under m_mutex with positions in
// m_placed that are still valid. Several pieces may be finished at once, but the reply names just
// the last of them.
Value PlayerState::finish(const std::vector<std::size_t>& pieces, std::int64_t gold)
{
    if (gold > 0)
        setNumber(m_user, "real_cash", number(m_user, "real_cash") - gold);
    Value last;
    std::int64_t reputation = number(m_user, "reputation");
    for (std::size_t at : pieces) {
        Value& piece = m_placed.mutableItems()[at];
        setNumber(piece, "cur_stage", 1);
        // Pieces built at once brought their reputation when they were bought; adding it here
        // would count it twice.
        if (const Value* item = definition(number(piece, "did")); item && !builtAtOnce(*item))
            reputation = amountSum(reputation, std::max<std::int64_t>(0, number(*item, "reputation")));
        last = piece;
    }
    setNumber(m_user, "reputation", reputation);
    if (reputation > number(m_user, "max_reputation"))
        setNumber(m_user, "max_reputation", reputation);
    Dictionary members;
    members.set("to_stage", Value::integer(1));
    for (const char* key : { "reputation", "max_energy", "real_cash" })
        members.set(key, std::to_string(number(m_user, key)));
    members.set("md_vo", last.deepCopy());
    Dictionary reply;
    reply.set("dataVO", Value::object("UpgradeVO", std::move(members)));
    return Value(std::move(reply));
}

// Finishes one or more constructions, either because their time is over or for gold. The loop only
// checks and adds up, so one bad piece refuses the whole request before anything is finished or
// paid.
Value PlayerState::upgradeDecoration(const Value& arguments, std::int64_t serverTime, std::int64_t neighbours)
{
    std::lock_guard lock(m_mutex);
    const Value mdids = argument(arguments, 0);
    if (!mdids.isArray() || mdids.size() == 0)
        return ReplyEnvelope::refusal(kBadArguments, "museum.upgradeDecoration takes mdids and bool");
    const bool bought = boolValueOf(argument(arguments, 1));
    std::vector<std::size_t> pieces;
    std::int64_t seconds = 0;
    std::set<std::int64_t> seen;
    for (const Value& id : mdids.items()) {
        const std::int64_t mdid = longLongValueOf(id);
        // A piece listed again is the same piece: it is finished, and paid for, once.
        if (!seen.insert(mdid).second)
            continue;
        const std::ptrdiff_t at = placedIndex(mdid);
        const Value* item = at < 0 ? nullptr : &m_placed.items()[std::size_t(at)];
        const Value* kind = item ? definition(number(*item, "did")) : nullptr;
        if (!item || !kind)
            return ReplyEnvelope::refusal(kUnknownItem, "no building " + std::to_string(mdid));
        if (number(*item, "cur_stage") > 0)
            return ReplyEnvelope::refusal(kBadArguments, "building " + std::to_string(mdid) + " is finished");
        // Time crystals finish a crystal building, never the clock or gold.
        if ((*kind)["is_crystal_building"].isBool() && (*kind)["is_crystal_building"].asBool())
            return ReplyEnvelope::refusal(
                kBadArguments, "building " + std::to_string(mdid) + " is finished by crystals");
        // A wonder depends on neighbours and not on time, so it adds no seconds to the price.
        // Paying for the missing neighbours is the business of instantFinishWonder, so a paid
        // request is refused here.
        if (stringValueOf((*kind)["kind"]) == wireText(DecorationKind::Wonder)) {
            if (bought || missingNeighbours(*kind, neighbours) > 0)
                return ReplyEnvelope::refusal(kBadArguments, "wonder " + std::to_string(mdid) + " lacks neighbours");
        } else {
            // Without payment the clock must be past the due time, not just at it: a piece created
            // at 1000 with a build time of 600 is refused at 1600 and accepted at 1601. Paid for
            // at 1300, it adds 300 seconds.
            const std::int64_t due = number(*kind, "build_time") + number(*item, "created_time");
            if (!bought && serverTime <= due)
                return ReplyEnvelope::refusal(
                    kBadArguments, "building " + std::to_string(mdid) + " is not finished yet");
            seconds += std::max<std::int64_t>(0, due - serverTime);
        }
        pieces.push_back(std::size_t(at));
    }
    // The seconds of all the pieces are priced as one sum, so rounding happens once. At 1800
    // seconds per gold, two pieces with 600 seconds left cost 1 gold together, not 1 each. If no
    // time is left the price is 0.
    const std::int64_t price = bought ? finishPrice(seconds, m_finishSecondsPerGold) : 0;
    if (number(m_user, "real_cash") < price)
        return ReplyEnvelope::refusal(kNotEnoughCash, "not enough gold");
    return finish(pieces, price);
}

// Finishes a wonder by paying one gold for each missing neighbour. The second argument must match
// the id of the wonder's first stage, and a definition without stages is refused.
Value PlayerState::instantFinishWonder(const Value& arguments, std::int64_t neighbours)
{
    std::lock_guard lock(m_mutex);
    const std::int64_t mdid = longLongValueOf(argument(arguments, 0));
    const std::ptrdiff_t at = placedIndex(mdid);
    const Value* item = at < 0 ? nullptr : &m_placed.items()[std::size_t(at)];
    const Value* kind = item ? definition(number(*item, "did")) : nullptr;
    if (!item || !kind || stringValueOf((*kind)["kind"]) != wireText(DecorationKind::Wonder))
        return ReplyEnvelope::refusal(kUnknownItem, "no wonder " + std::to_string(mdid));
    if (number(*item, "cur_stage") > 0)
        return ReplyEnvelope::refusal(kBadArguments, "wonder " + std::to_string(mdid) + " is finished");
    const Value stage = firstStage(*kind);
    if (stage.isNullish() || stringValueOf(stage["wsid"]) != stringValueOf(argument(arguments, 1)))
        return ReplyEnvelope::refusal(kBadArguments, "wrong stage for wonder " + std::to_string(mdid));
    // Enough neighbours can give a negative count, which must become a price of 0 rather than a
    // payment to the player.
    const std::int64_t price = std::max<std::int64_t>(0, missingNeighbours(*kind, neighbours));
    if (number(m_user, "real_cash") < price)
        return ReplyEnvelope::refusal(kNotEnoughCash, "not enough gold");
    return finish({ std::size_t(at) }, price);
}

// Adds energy without stopping at max_energy; a negative amount counts as zero.
Value PlayerState::giveEnergy(std::int64_t amount)
{
    std::lock_guard lock(m_mutex);
    // Copied before the change, because questProgress is handed the earlier state to set against
    // the new one.
    const Value userBefore = m_user.deepCopy();
    setNumber(m_user, "energy", amountSum(number(m_user, "energy"), std::max<std::int64_t>(0, amount)));
    return questProgress(userBefore, Value::array());
}

// Puts a gift straight into the inventory. An id that is not positive or has no definition gives
// null, and since that is tested first, no mdid is used up.
Value PlayerState::storeGift(const std::string& did, std::int64_t serverTime)
{
    std::lock_guard lock(m_mutex);
    const std::int64_t id = longLongValueOf(Value(did));
    if (id <= 0 || !definition(id))
        return Value();
    Value piece = building(m_nextMdid++, std::to_string(id), -1, -1, serverTime, m_user["uid"]);
    piece.set("cur_stage", "1"); // a gift arrives built
    m_inventory.append(piece);
    return piece.deepCopy();
}

// Brings the energy up to date for the given time; nothing runs in between, so it has to be called
// before the energy is read. m_energySince holds the moment from which the next point is counted
// and is empty while no count is running. An interval of zero or less turns regeneration off and
// also guards the division below.
void PlayerState::regainEnergy(std::int64_t serverTime)
{
    std::lock_guard lock(m_mutex);
    if (!m_seeded || m_energyInterval <= 0 || !m_user.isKeyed())
        return;
    std::int64_t energy = number(m_user, "energy");
    const std::int64_t maximum = number(m_user, "max_energy");
    if (energy >= maximum) {
        // Full energy stops the count, so time spent at the maximum does not turn into points once
        // energy is used.
        m_energySince.reset();
        return;
    }
    // Starts the count, or starts it again when the clock has gone back behind it. The elapsed
    // time in the user record is carried over but held below one interval, so starting cannot
    // itself grant a point.
    if (!m_energySince || *m_energySince > serverTime) {
        const std::int64_t elapsed
            = std::clamp<std::int64_t>(number(m_user, "time_elapsed_for_energy_regen"), 0, m_energyInterval - 1);
        m_energySince = serverTime - elapsed;
    }
    // Only whole intervals become points, and the start moves on by just those, which keeps the
    // remainder. With an interval of 300 and a start at 880, time 1500 gives 2 points, moves the
    // start to 1480 and leaves 20 seconds elapsed.
    const std::int64_t points = (serverTime - *m_energySince) / m_energyInterval;
    if (points > 0) {
        energy = std::min(maximum, energy + points);
        setNumber(m_user, "energy", energy);
        *m_energySince += points * m_energyInterval;
    }
    if (energy >= maximum) {
        m_energySince.reset();
        setNumber(m_user, "time_elapsed_for_energy_regen", 0);
        return;
    }
    setNumber(m_user, "time_elapsed_for_energy_regen", serverTime - *m_energySince);
}

// The rows may stand in any order, since the highest level whose requirement is met wins. With
// levels 1, 2 and 3 at 0, 100 and 250, an experience of 120 gives 2. With no matching row the
// level is 1.
std::int64_t PlayerState::levelOf(std::int64_t xp) const
{
    std::int64_t level = 1;
    for (const Value& row : m_levels.items())
        if (row.isKeyed() && number(row, "required_xp") <= xp)
            level = std::max(level, number(row, "level"));
    return level;
}

// Gives the first row for a level, or null where the table has none. The pointer leads into
// m_levels and must not be kept once the lock is released.
const Value* PlayerState::levelRow(std::int64_t level) const
{
    for (const Value& row : m_levels.items())
        if (row.isKeyed() && number(row, "level") == level)
            return &row;
    return nullptr;
}

// Sets the maximum that belongs to the current level when a record is loaded. Unlike setExperience
// it leaves the energy itself alone and pays nothing, because no level was gained. Without a
// usable row the record's own maximum stays.
void PlayerState::applyLevelMaximum()
{
    const Value* row = levelRow(levelOf(number(m_user, "xp")));
    if (row && number(*row, "max_energy") > 0)
        setNumber(m_user, "max_energy", number(*row, "max_energy"));
}

// Stores new experience and hands out what the levels in between bring. Purchases and scene
// rewards use it instead of writing "xp" directly, so a level is not passed without its reward. It
// takes no lock and may change silver, gold and energy, so callers should read those figures again
// afterwards.
void PlayerState::setExperience(std::int64_t xp)
{
    // The old level has to be worked out before "xp" is overwritten, or no rise would ever be
    // seen.
    const std::int64_t before = levelOf(number(m_user, "xp"));
    xp = amountSum(xp, 0);
    setNumber(m_user, "xp", xp);
    const std::int64_t reached = levelOf(xp);
    if (reached <= before)
        return;
    // Each level passed pays its row's silver and gold once, here, where the experience is
    // counted: the client's level-up popup only shows what the level gave.
    for (std::int64_t level = before + 1; level <= reached; ++level) {
        const Value* row = levelRow(level);
        // A gap in the table pays nothing for that level but does not stop the ones after it.
        // Going from level 2 to 4 pays the rows of 3 and 4.
        if (!row)
            continue;
        setNumber(m_user, "ingame_cash",
            amountSum(number(m_user, "ingame_cash"), std::max<std::int64_t>(0, number(*row, "reward_ingame_cash"))));
        setNumber(m_user, "real_cash",
            amountSum(number(m_user, "real_cash"), std::max<std::int64_t>(0, number(*row, "reward_real_cash"))));
    }
    // Only the level finally reached sets the maximum and refills the energy. The regeneration
    // count is cleared along with it, since the energy is now full.
    const Value* row = levelRow(reached);
    if (!row || number(*row, "max_energy") <= 0)
        return;
    setNumber(m_user, "max_energy", number(*row, "max_energy"));
    setNumber(m_user, "energy", number(*row, "max_energy"));
    setNumber(m_user, "time_elapsed_for_energy_regen", 0);
    m_energySince.reset();
}

} // namespace tessaly::devserver
