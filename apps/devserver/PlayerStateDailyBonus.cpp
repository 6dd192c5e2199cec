/*
 * Works out which day of the five-day login bonus is due, pays it and advances the streak. A claim
 * names a day; updateDailyBonusCount compares it with what dueBonusDay derives from the stored
 * streak and timestamp, and refuses a mismatch. Days one to four add silver to the user record,
 * while the fifth puts a decoration picked by mysteryGiftDid into the inventory. Streak and
 * timestamps are written after the payment, so a refused claim leaves the player's state as it
 * was. mysteryGiftDid takes no lock itself and runs under its caller's hold on m_mutex.
 */
#include "PlayerState.h"
#include "ReplyEnvelope.h"
#include "SavedState.h"
#include "foundation/StringUtils.h"
#include "server/WireKinds.h"

#include <algorithm>

namespace tessaly::devserver {

namespace {

constexpr std::int64_t kLastDay = 5;
constexpr std::int64_t kSilverPerDay = 100;
// A day may be collected once more than 23 hours have passed since the last one; after 47 hours
// the streak falls back to its first day.
constexpr std::int64_t kNextDaySeconds = 82800;
constexpr std::int64_t kMissedDaySeconds = 169200;

std::int64_t bonusNumber(const Value& record, std::string_view key)
{
    return longLongValueOf(record[key]);
}

// Keeps the form the field has: the user record sends most counts as text.
void bonusSetNumber(Value& record, const std::string& key, std::int64_t value)
{
    const Value* existing = record.find(key);
    if (existing && existing->isString())
        record.set(key, std::to_string(value));
    else
        record.set(key, Value::integer(value));
}

} // namespace

// Returns the day that may be collected now, or 0 while it is too early, from the three arguments
// alone. With streak 2 and stamp 0, now = 82800 still gives 0 and now = 82801 gives 3.
std::int64_t PlayerState::dueBonusDay(std::int64_t streak, std::int64_t stamp, std::int64_t now)
{
    const bool nextDay = now > stamp + kNextDaySeconds;
    // A full streak starts over at day 1, however long the pause was.
    if (streak >= kLastDay)
        return nextDay ? 1 : 0;
    // Without a streak day 1 is due at once, whatever the timestamp says.
    if (streak <= 0)
        return 1;
    if (!nextDay)
        return 0;
    return now >= stamp + kMissedDaySeconds ? 2 : streak + 1;
}

void PlayerState::recordLogin(std::int64_t serverTime)
{
    std::lock_guard lock(m_mutex);
    if (m_user.isKeyed())
        bonusSetNumber(m_user, "last_login_date", serverTime);
}

Value PlayerState::updateDailyBonusCount(const Value& arguments, std::int64_t serverTime, const Value& dailyBonus)
{
    std::lock_guard lock(m_mutex);
    const Value day = arguments.isArray() && arguments.size() >= 2 ? arguments.at(1) : Value();
    const std::int64_t dayCount = day.isNullish() ? 0 : longLongValueOf(day);
    if (dayCount < 1 || dayCount > kLastDay)
        return ReplyEnvelope::refusal(
            kBadArguments, "newspaper.updateDailyBonusCount takes the user id and a day from 1 to 5");
    const std::int64_t due
        = dueBonusDay(bonusNumber(m_user, "come_back_count"), bonusNumber(m_user, "daily_bonus_timestamp"), serverTime);
    // The day must match exactly: a claim sent twice in a row finds 0 due the second time and pays
    // nothing.
    if (due != dayCount)
        return ReplyEnvelope::refusal(kBadArguments,
            due == 0 ? std::string("the daily bonus was collected less than 23 hours ago")
                     : "day " + std::to_string(dayCount) + " is not due, day " + std::to_string(due) + " is");

    Dictionary data;
    if (dayCount < kLastDay) {
        // The newspaper's record of the day names its silver; without one, a hundred a day.
        const Value& record = dailyBonus[std::to_string(dayCount)];
        const std::int64_t listed = bonusNumber(record, "rewardValue");
        // A listed value of zero or less counts as missing, so day 3 then pays 300.
        const std::int64_t silver = listed > 0 ? listed : kSilverPerDay * dayCount;
        bonusSetNumber(m_user, "ingame_cash", amountSum(bonusNumber(m_user, "ingame_cash"), silver));
    } else {
        const std::int64_t did = mysteryGiftDid(dailyBonus[std::to_string(kLastDay)]);
        const Value* gift = definition(did);
        // Checked before an mdid is used up or a field changes, so day 5 stays due after this
        // refusal.
        if (!gift)
            return ReplyEnvelope::refusal(kUnknownItem, "no decoration to give as the mystery gift");
        Dictionary members;
        members.set("mdid", Value::integer(m_nextMdid++));
        members.set("created_time", std::to_string(serverTime));
        members.set("did", std::to_string(did));
        members.set("loc_x", "-1");
        members.set("loc_y", "-1");
        members.set("in_use", 0);
        members.set("b_rotation", "0");
        members.set("cur_stage", "0");
        members.set("uid", m_user["uid"]);
        Value piece = Value::object("MuseumDecorationVO", std::move(members));
        m_inventory.append(piece);
        data.set("museum_deco", piece.deepCopy());
        data.set("deco_vo", gift->deepCopy());
    }
    bonusSetNumber(m_user, "come_back_count", dayCount);
    bonusSetNumber(m_user, "daily_bonus_timestamp", serverTime);
    bonusSetNumber(m_user, "last_login_date", serverTime);
    Dictionary entity;
    // Read back from the record, so the client gets the stored totals, as integers even where the
    // record keeps text.
    for (const char* key : { "ingame_cash", "come_back_count", "daily_bonus_timestamp", "last_login_date" })
        entity.set(key, Value::integer(bonusNumber(m_user, key)));
    data.set("user_entity", Value::object("UserEntity", std::move(entity)));
    Dictionary reply;
    reply.set("dataVO", Value(std::move(data)));
    return Value(std::move(reply));
}

std::int64_t PlayerState::mysteryGiftDid(const Value& fifthDay) const
{
    // The newspaper's fifth day may name the decoration; otherwise the cheapest silver decoration.
    const std::int64_t named = bonusNumber(fifthDay, "rewardValue");
    if (definition(named))
        return named;
    std::int64_t best = 0;
    std::int64_t bestPrice = 0;
    for (const auto& [did, item] : m_definitions) {
        const std::int64_t price = bonusNumber(item, "ingame_cash_cost");
        if (bonusNumber(item, "kind") != wireNumber(DecorationKind::Decoration) || price <= 0)
            continue;
        // The strict comparison keeps the first of equally priced decorations. A best of 0 means
        // none was found yet, and it is the result when none qualifies.
        if (best == 0 || price < bestPrice) {
            best = did;
            bestPrice = price;
        }
    }
    return best;
}

} // namespace tessaly::devserver
