/*
 * Checks a saved state against tables of member names and kinds, and does the capped arithmetic
 * that keeps amounts inside the range those checks accept. checkSavedState takes player, social
 * and store in that order and returns the first failure it meets. checkPart settles that a part is
 * an object and whether it is seeded, then hands its table to checkMembers. The user record's
 * counts come last, because reading them relies on the player part having passed.
 */
#include "SavedState.h"

#include "foundation/CheckedNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>

namespace tessaly::devserver {

namespace {

// What a member may be required to hold. The two OrNull kinds accept a null value, but the member
// itself must still be there, since checkMembers fails a missing one before its kind matters.
enum class Kind { Bool, Array, Keyed, KeyedOrNull, Integer, IntegerOrNull, Text };

// The words complete the sentence "player.placed is not ..." in checkMembers, so a new kind needs
// a phrase that fits there as well as a case in hasKind.
const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Bool: return "true or false";
    case Kind::Array: return "an array";
    case Kind::Keyed: return "an object";
    case Kind::KeyedOrNull: return "an object or null";
    case Kind::Integer: return "a whole number";
    case Kind::IntegerOrNull: return "a whole number or null";
    case Kind::Text: return "text";
    }
    return "";
}

// A double counts when it has no fraction: 3.0 passes, 3.5 does not. The bound of 9.0e18 lies
// below 2^63 (about 9.22e18), so a double that passes also fits a 64-bit integer.
bool isWhole(const Value& value)
{
    if (value.isInteger())
        return true;
    return value.isDouble() && std::isfinite(value.asDouble()) && std::trunc(value.asDouble()) == value.asDouble()
        && std::fabs(value.asDouble()) < 9.0e18;
}

bool hasKind(const Value& value, Kind kind)
{
    switch (kind) {
    case Kind::Bool: return value.isBool();
    case Kind::Array: return value.isArray();
    case Kind::Keyed: return value.isKeyed();
    case Kind::KeyedOrNull: return value.isKeyed() || value.isNullish();
    case Kind::Integer: return isWhole(value);
    case Kind::IntegerOrNull: return isWhole(value) || value.isNullish();
    case Kind::Text: return value.isString();
    }
    return false;
}

struct Member {
    const char* name;
    Kind kind;
};

// The members each part holds as the server writes it (PlayerState::saved, SocialState::saved,
// StoreState::saved); those after "seeded" only when it is true.
constexpr Member kPlayerMembers[] = { { "user", Kind::Keyed }, { "placed", Kind::Array }, { "inventory", Kind::Array },
    { "unlocked", Kind::Array }, { "materials", Kind::Array }, { "nextMdid", Kind::Integer },
    { "rules", Kind::KeyedOrNull }, { "missionsFirst", Kind::KeyedOrNull }, { "energySince", Kind::IntegerOrNull } };
// SocialState::saved writes more than this, such as the inbox, gardens and likes. Those are not
// checked here; SocialState::restore puts an empty list or dictionary in place of one with the
// wrong type.
constexpr Member kSocialMembers[] = { { "neighbours", Kind::Array }, { "community", Kind::Array },
    { "pendingIn", Kind::Array }, { "pendingOut", Kind::Array }, { "nextRequestId", Kind::Integer },
    { "inviteWindowStart", Kind::Integer }, { "invitesInWindow", Kind::Integer }, { "materialRequests", Kind::Array },
    { "giftsSent", Kind::Array }, { "giftsDelivered", Kind::Array } };
constexpr Member kStoreMembers[] = { { "counter", Kind::Integer }, { "receipts", Kind::Array },
    { "deferred", Kind::Array }, { "payments", Kind::Array }, { "wallOffers", Kind::Array } };

// The user record's counts, as text of digits or as numbers.
struct Amount {
    const char* name;
    std::int64_t least;
    std::int64_t most;
};

// 2^40 is 1,099,511,627,776, well above kMaxAmount, so the two date counts get a wider range than
// the others.
constexpr std::int64_t kLatestTime = std::int64_t { 1 } << 40;
constexpr Amount kUserAmounts[] = { { "ingame_cash", 0, kMaxAmount }, { "real_cash", 0, kMaxAmount },
    { "xp", 0, kMaxAmount }, { "energy", 0, kMaxAmount }, { "max_energy", 0, kMaxAmount },
    { "energy_cans", 0, kMaxAmount }, { "flash", 0, kMaxAmount }, { "thermometer", 0, kMaxAmount },
    { "goggles", 0, kMaxAmount }, { "hints", 0, kMaxAmount }, { "reputation", 0, kMaxAmount },
    { "max_reputation", 0, kMaxAmount }, { "level", 1, 1000 }, { "tutorial_stage", 0, 99 }, { "come_back_count", 0, 5 },
    { "time_elapsed_for_energy_regen", 0, kMaxAmount }, { "last_login_date", 0, kLatestTime },
    { "daily_bonus_timestamp", 0, kLatestTime }, { "profile_pic_id", 0, kMaxAmount },
    { "garden_liking_score", 0, kMaxAmount } };

// Describes a refused value for the failure message. Text is cut after 40 bytes and marked with
// "...", so a huge member cannot swell the message; arrays and objects are only named.
std::string shown(const Value& value)
{
    if (value.isString())
        return "\"" + value.asString().substr(0, 40) + (value.asString().size() > 40 ? "...\"" : "\"");
    if (value.isInteger())
        return std::to_string(value.asInt());
    if (value.isDouble()) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value.asDouble());
        return text;
    }
    return value.isArray() ? "an array" : value.isKeyed() ? "an object" : value.isBool() ? "a boolean" : "null";
}

// Stops at the first member that does not fit. A missing nextMdid gives "player.nextMdid is not a
// whole number (missing)", and an object in place of a list gives "player.placed is not an array
// (an object)".
Status checkMembers(const Value& part, std::string_view partName, std::span<const Member> members)
{
    for (const Member& member : members) {
        const Value* value = part.find(member.name);
        if (!value || !hasKind(*value, member.kind))
            return Status::failure(std::string(partName) + "." + member.name + " is not " + kindName(member.kind)
                + (value ? " (" + shown(*value) + ")" : " (missing)"));
    }
    return {};
}

// requireSeeded is for parts that carry a "seeded" flag: the flag must then be a boolean, and it
// decides whether the table applies. The store is checked without it, so its members are required
// in every state.
Status checkPart(const Value& saved, const char* name, std::span<const Member> members, bool requireSeeded)
{
    const Value* part = saved.find(name);
    if (!part || !part->isKeyed())
        return Status::failure(std::string(name) + " is not an object" + (part ? "" : " (missing)"));
    const Value* seeded = part->find("seeded");
    if (requireSeeded && (!seeded || !seeded->isBool()))
        return Status::failure(std::string(name) + ".seeded is not true or false");
    // An unseeded part is accepted without a look at its members. The test above has already shown
    // that the flag exists and is a boolean.
    if (requireSeeded && !seeded->asBool())
        return {};
    return checkMembers(*part, name, members);
}

} // namespace

std::int64_t amountSum(std::int64_t held, std::int64_t change)
{
    std::int64_t sum = 0;
    // A sum can overflow only when both numbers have the same sign, so the sign of the change
    // tells which end was passed. Without overflow the clamp does the work: 2,147,483,000 + 1,000
    // gives 2,147,483,647, and 5 + -9 gives 0.
    if (__builtin_add_overflow(held, change, &sum))
        sum = change > 0 ? kMaxAmount : 0;
    return std::clamp<std::int64_t>(sum, 0, kMaxAmount);
}

std::int64_t amountTimes(std::int64_t count, std::int64_t each)
{
    std::int64_t product = 0;
    // On overflow neither factor is 0, so equal signs mean a product too large and different signs
    // one too small. 50,000 * 50,000 fits 64 bits but is clamped to 2,147,483,647; 3 * -4 becomes
    // 0.
    if (__builtin_mul_overflow(count, each, &product))
        product = (count > 0) == (each > 0) ? kMaxAmount : 0;
    return std::clamp<std::int64_t>(product, 0, kMaxAmount);
}

Status checkSavedState(const Value& saved)
{
    if (!saved.isKeyed())
        return Status::failure("the state is not a JSON object of \"player\", \"social\" and \"store\"");
    if (Status player = checkPart(saved, "player", kPlayerMembers, true); !player)
        return player;
    if (Status social = checkPart(saved, "social", kSocialMembers, true); !social)
        return social;
    if (Status store = checkPart(saved, "store", kStoreMembers, false); !store)
        return store;
    const Value& player = saved["player"];
    // The quest members are optional, so a state without them passes. They are checked before the
    // seeded test below and so also for an unseeded player.
    if (const Value* quests = player.find("questsSeeded"); quests && !quests->isBool())
        return Status::failure("player.questsSeeded is not true or false");
    if (const Value* quests = player.find("quests"); quests && !quests->isArray())
        return Status::failure("player.quests is not an array");
    // checkPart has shown "seeded" to be a boolean. An unseeded player may have no user record, so
    // the counts are not looked for.
    if (!player["seeded"].asBool())
        return {};
    const Value& user = player["user"];
    for (const Amount& amount : kUserAmounts) {
        const Value* value = user.find(amount.name);
        // A count missing from the user record is accepted; only one that is present must be in
        // range.
        if (!value)
            continue;
        // A count is a whole number or the text of one, in its range; a boolean is no count.
        if (value->isBool() || !figureOf(*value, { amount.least, amount.most }))
            return Status::failure("player.user." + std::string(amount.name) + " is not a whole number from "
                + std::to_string(amount.least) + " to " + std::to_string(amount.most) + " (" + shown(*value) + ")");
    }
    return {};
}

} // namespace tessaly::devserver
