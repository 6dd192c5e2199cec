// Gifts sent to the neighbours of the local server's social circle.

#include "ReplyEnvelope.h"
#include "SocialState.h"
#include "foundation/StringUtils.h"

#include <set>
#include <string>

namespace tessaly::devserver {

namespace {

// Gives one catalogue gift to the listed neighbours and keeps two records of each: a log entry
// that enforces the wait before that neighbour's next gift, and a request addressed to the
// receiver. The gift is looked up first, without the lock; the filtering, logging and queuing of
// all ids then run under one lock. inbox() shows the queued requests to their receiver and
// answerInboxRequest() takes them out by request id.
constexpr const char* kNoGiftUser = "0";
constexpr std::int64_t kGiftInterval = 86'400;
constexpr int kGiftRefused = 400;

// The catalogue entry of that id which the level reaches, or null.
Value catalogueGift(const Value& catalogue, std::int64_t giftId, std::int64_t level)
{
    // The level is checked in both lists: a gift with unlock level 5 is passed over at level 4 and
    // found at level 5.
    for (const char* list : { "UNLOCKED_GIFTS", "LOCKED_GIFTS" }) {
        const Value& gifts = catalogue[list];
        if (!gifts.isArray())
            continue;
        for (const Value& gift : gifts.items())
            if (longLongValueOf(gift["gift_id"]) == giftId && longLongValueOf(gift["gift_unlock_level"]) <= level)
                return gift;
    }
    return Value();
}

} // namespace

Value SocialState::sendGift(
    const Value& arguments, const Value& catalogue, std::int64_t level, std::int64_t serverTime, const Value& sender)
{
    if (!arguments.isArray() || arguments.size() < 2 || !arguments.at(1).isKeyed())
        return ReplyEnvelope::refusal(kGiftRefused, "gift.send takes [neighbour ids, GiftVO]");
    const std::int64_t giftId = longLongValueOf(arguments.at(1)["gift_id"]);
    // Only the id is read from the client's GiftVO; title and type come from the catalogue entry.
    const Value gift = catalogueGift(catalogue, giftId, level);
    if (gift.isNullish())
        return ReplyEnvelope::refusal(
            kGiftRefused, "the gift " + std::to_string(giftId) + " is not offered at level " + std::to_string(level));
    const Value& asked = arguments.at(0);
    const Value ids = asked.isArray() ? asked : Value::array({ asked });

    std::lock_guard lock(m_mutex);
    noteChange();
    std::set<std::string> neighbours;
    for (const Value& neighbour : m_neighbours.items())
        neighbours.insert(stringValueOf(neighbour["uid"]));
    std::set<std::string> recent;
    // A gift sent at 1,000 blocks its receiver up to 87,399; at 87,400 the difference is 86,400
    // and the next one passes.
    for (const Value& sent : m_giftsSent.items())
        if (serverTime - longLongValueOf(sent["time"]) < kGiftInterval)
            recent.insert(stringValueOf(sent["uid"]));
    Value receivers = Value::array();
    for (const Value& id : ids.items()) {
        const std::string uid = stringValueOf(id);
        // The insert comes last, so only accepted neighbours enter the set, and an id listed twice
        // gets one gift. Skipped ids cause no refusal.
        if (uid.empty() || uid == kNoGiftUser || !neighbours.count(uid) || !recent.insert(uid).second)
            continue;
        m_giftsSent.append(Value(Dictionary({ { "uid", Value(uid) }, { "gift_id", Value::integer(giftId) },
            { "title", gift["title"] }, { "time", Value::integer(serverTime) } })));
        // The gift waits in the receiver's inbox, as a request from the sender.
        Dictionary from;
        for (const char* key : { "uid", "play_id", "garden_name", "profile_pic_id", "sn_id", "sn_type", "xp" })
            if (!sender[key].isNullish())
                from.set(key, sender[key].deepCopy());
        // Type 1 is what answerInboxRequest() treats as a gift.
        Value request = Value::object("RequestInboxVO",
            Dictionary({ { "request_id", Value::integer(m_nextRequestId++) }, { "request_type", Value::integer(1) },
                { "gift_type", gift["gift_type"] }, { "gift_id", Value::integer(giftId) },
                { "create_date_timstamp", Value(std::to_string(serverTime)) }, { "status", Value::integer(0) },
                { "sender", Value::object("CommunityUserVO", std::move(from)) } }));
        m_giftsDelivered.append(Value(Dictionary({ { "receiver", Value(uid) }, { "request", std::move(request) } })));
        receivers.append(Value(uid));
    }
    // When every id was skipped the list is empty.
    return Value(Dictionary({ { "payload", Value(Dictionary({ { "recievers", receivers } })) } }));
}

Value SocialState::giftsSent() const
{
    std::lock_guard lock(m_mutex);
    return m_giftsSent.deepCopy();
}

} // namespace tessaly::devserver
