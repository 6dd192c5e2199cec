// The requests inbox, the challenges and the neighbours' gardens of the local server's social
// circle.

#include "PlayerState.h"
#include "ReplyEnvelope.h"
#include "SavedState.h"
#include "SocialState.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <map>

namespace tessaly::devserver {

namespace {

// Serves the inbox, the challenges and the garden visits from lists seeded out of two fixtures. A
// challenge lives in two lists, as an inbox request and as a challenge record with the same id,
// and answering it through either command removes both. Gifts sent by other players wait in a list
// of their own and join the inbox only in the answer to their receiver. Methods that reward the
// player first settle the circle's state under the mutex, then release it before calling
// PlayerState.
Value payloadOf(Value payload)
{
    return Value(Dictionary({ { "payload", std::move(payload) } }));
}

// The record's members under another class name.
Value asRecord(const Value& record, const char* className)
{
    // A record that is not keyed gives an object without members. The deep copies keep the result
    // independent of the fixture.
    Dictionary members;
    if (record.isKeyed())
        for (const auto& [key, value] : record.entries())
            members.set(key, value.deepCopy());
    return Value::object(className, std::move(members));
}

// A challenge of the inbox as the challenge replies send one.
Value challengeOf(const Value& request)
{
    // The challenge takes the request's id as its own; answerInboxRequest() and answerChallenge()
    // rely on this to find the matching entry in the other list.
    const Value& sender = request["sender"];
    return Value::object("ChallengeVO",
        Dictionary({ { "challenge_id", request["request_id"] }, { "mission_id", request["mission_id"] },
            { "mission_name", request["mission_title"] }, { "score", request["mission_score"] },
            { "uid", sender["uid"] }, { "play_id", sender["play_id"] }, { "avatar_id", sender["profile_pic_id"] } }));
}

// The counter keeps the type it has: a number stays a number (the client reads the experience as
// a figure), and a count the player's record holds as text stays text.
void addCounter(PlayerState& player, const char* key, std::int64_t change)
{
    // With a change of 1, the text "41" becomes the text "42", while the number 41 becomes the
    // number 42.
    const Value now = player.user()[key];
    const std::int64_t total = amountSum(longLongValueOf(now), change);
    player.setUserMembers({ { key, now.isString() ? Value(std::to_string(total)) : Value::integer(total) } });
}

} // namespace

void SocialState::shareSenders(Value& inbox)
{
    // A neighbour's requests carry one sender record between them: the reply then sends it once
    // and refers back to it, and the game decodes one record a neighbour instead of one a request.
    std::map<std::string, Value> senders;
    for (Value& request : inbox.mutableItems()) {
        const Value& sender = request["sender"];
        const std::string uid = stringValueOf(sender["uid"]);
        if (!sender.isKeyed() || uid.empty())
            continue;
        // The first record met for a uid is the one kept, and later ones are compared with that
        // one only. Two requests from uid 7 with an xp of 10 and 12 differ, so each keeps its own
        // sender. The identity test skips senders that are shared already, before the costlier
        // comparison of contents.
        auto [kept, added] = senders.try_emplace(uid, sender);
        if (!added && kept->second.identity() != sender.identity() && kept->second == sender)
            request.set("sender", kept->second);
    }
}

// Seeding again replaces the inbox, the received challenges, the gift catalogues and the gardens.
// Likes, rewarded days, sent challenges and undelivered gifts stay as they are.
void SocialState::seedInbox(const Value& requestsFixture, const Value& gardensFixture)
{
    std::lock_guard lock(m_mutex);
    noteChange();
    const Value& payload = requestsFixture["payload"];
    m_inbox = Value::array();
    m_challengesReceived = Value::array();
    if (payload["requestInboxVOList"].isArray())
        for (const Value& request : payload["requestInboxVOList"].items()) {
            m_inbox.append(asRecord(request, "RequestInboxVO"));
            if (longLongValueOf(request["request_type"]) == 4)
                m_challengesReceived.append(challengeOf(request));
        }
    // Runs once the list is complete, since it looks for equal senders across all requests.
    shareSenders(m_inbox);
    // A missing catalogue becomes an empty dictionary, so the inbox reply carries both members in
    // any case.
    m_giftCatalogues = Value(Dictionary(
        { { "decorations", payload["decorations"].isKeyed() ? payload["decorations"].deepCopy() : Value::dictionary() },
            { "gifts", payload["gifts"].isKeyed() ? payload["gifts"].deepCopy() : Value::dictionary() } }));
    m_gardens = gardensFixture["gardens"].isKeyed() ? gardensFixture["gardens"].deepCopy() : Value::dictionary();
    m_inboxSeeded = true;
}

bool SocialState::isInboxSeeded() const
{
    std::lock_guard lock(m_mutex);
    return m_inboxSeeded;
}

Value SocialState::inbox(const std::string& receiver) const
{
    std::lock_guard lock(m_mutex);
    // The requests are never changed in place (only added and taken out), so the answer holds
    // them as they are: a deep copy of thousands cost more than encoding them.
    Value list = Value::array();
    list.mutableItems().reserve(m_inbox.size());
    for (const Value& request : m_inbox.items())
        list.append(request);
    // Without a receiver no delivered gift is listed. These requests stay in their own list until
    // they are answered.
    for (const Value& delivered : m_giftsDelivered.items())
        if (!receiver.empty() && stringValueOf(delivered["receiver"]) == receiver)
            list.append(delivered["request"].deepCopy());
    return payloadOf(Value(Dictionary(
        { { "requestInboxVOList", std::move(list) }, { "decorations", m_giftCatalogues["decorations"].deepCopy() },
            { "gifts", m_giftCatalogues["gifts"].deepCopy() } })));
}

// Works in two stages. The request is first taken out under the lock, so of two simultaneous
// answers only one finds it and a gift is not given twice. The reward follows with the lock
// released. A building that cannot be stored puts its request back.
Value SocialState::answerInboxRequest(
    const std::string& requestId, bool accept, PlayerState& player, std::int64_t serverTime)
{
    Value request;
    {
        std::lock_guard lock(m_mutex);
        noteChange();
        auto& items = m_inbox.mutableItems();
        // An empty id matches nothing, so it cannot hit a record that lacks a request id.
        auto found = std::find_if(items.begin(), items.end(),
            [&](const Value& r) { return !requestId.empty() && stringValueOf(r["request_id"]) == requestId; });
        if (found == items.end()) {
            // A gift another player sent.
            auto& delivered = m_giftsDelivered.mutableItems();
            auto gift = std::find_if(delivered.begin(), delivered.end(), [&](const Value& d) {
                return !requestId.empty() && stringValueOf(d["request"]["request_id"]) == requestId;
            });
            if (gift == delivered.end())
                return Value();
            // The gift enters the inbox only for a moment, so that both sources share the steps
            // below; the insert returns the position that is erased again there.
            found = items.insert(items.end(), (*gift)["request"].deepCopy());
            delivered.erase(gift);
        }
        // Kept before the erase, which invalidates the iterator; the second stage works from this
        // value.
        request = *found;
        items.erase(found);
        const std::int64_t kind = longLongValueOf(request["request_type"]);
        // A challenge also has a record in the received list, which must go with its request or it
        // would still be offered.
        if (kind == 4) {
            auto& received = m_challengesReceived.mutableItems();
            received.erase(std::remove_if(received.begin(), received.end(),
                               [&](const Value& c) { return stringValueOf(c["challenge_id"]) == requestId; }),
                received.end());
        }
        // Only an accepted request of type 0 with a sender record adds a neighbour, built from the
        // sender's members under the neighbour class name.
        if (accept && kind == 0 && request["sender"].isKeyed()) {
            Dictionary neighbour;
            for (const auto& [key, value] : request["sender"].entries())
                neighbour.set(key, value.deepCopy());
            m_neighbours.append(Value::object("NeighborVO", std::move(neighbour)));
        }
    }
    // Ignored requests and accepted ones of any type but 1 are finished here; their removal is the
    // whole effect.
    if (!accept || longLongValueOf(request["request_type"]) != 1)
        return payloadOf(Value::dictionary());
    // A gift reaches the player: items by id; a building is answered for the inventory.
    const std::string giftType = stringValueOf(request["gift_type"]);
    const std::string giftId = stringValueOf(request["gift_id"]);
    Value data = Value(Dictionary({ { "gift_type", giftType }, { "gift_id", giftId } }));
    Value progress;
    // Energy in the catalogue entry takes precedence over the id: gift 1 with an energy of 5 gives
    // 5 energy and no can. Without energy, ids 1, 5 and 6 raise one counter each, and any other id
    // changes no counter but is still answered with its type and id.
    if (giftType == "3") {
        Value item;
        {
            std::lock_guard lock(m_mutex);
            noteChange();
            item = m_giftCatalogues["gifts"][giftId].deepCopy();
        }
        // A gift of energy gives what its title says at once; the reply's progress record brings
        // the client the energy it now has.
        if (const std::int64_t energy = longLongValueOf(item["energy"]); energy > 0) {
            progress = player.giveEnergy(energy);
            data.set("energy", Value::integer(energy));
        } else if (giftId == "1")
            addCounter(player, "energy_cans", 1);
        else if (giftId == "5")
            addCounter(player, "thermometer", 1);
        else if (giftId == "6")
            addCounter(player, "goggles", 1);
    } else if (giftType == "1") {
        // The building is kept in the player's inventory, so it is still there after a restart.
        Value definition;
        {
            std::lock_guard lock(m_mutex);
            noteChange();
            definition = m_giftCatalogues["decorations"][giftId].deepCopy();
        }
        // Without a catalogue definition the store is not tried, so nothing enters the inventory
        // that the reply could not describe. Either failure leads to the refusal below.
        Value stored = definition.isNullish() ? Value() : player.storeGift(giftId, serverTime);
        if (stored.isNullish()) {
            // The request stays in the inbox: nothing was given.
            std::lock_guard lock(m_mutex);
            noteChange();
            m_inbox.append(std::move(request));
            return ReplyEnvelope::refusal(kUnknownItem, "no building " + giftId + " to give");
        }
        data.set("d_vo", std::move(definition));
        data.set("md_vo", std::move(stored));
    }
    Value reply = payloadOf(Value(Dictionary({ { "data", std::move(data) } })));
    // Only a gift of energy sets this, and it stands beside the payload, not inside it.
    if (!progress.isNullish())
        reply.set("questVOs", std::move(progress));
    return reply;
}

Value SocialState::challengesReceived() const
{
    std::lock_guard lock(m_mutex);
    return payloadOf(m_challengesReceived.deepCopy());
}

// Accepting and declining have the same effect here: the challenge leaves both lists, and the
// answer carries the challenges that remain.
Value SocialState::answerChallenge(const Value& arguments)
{
    const std::string id = stringValueOf(arguments.at(0));
    std::lock_guard lock(m_mutex);
    noteChange();
    auto& received = m_challengesReceived.mutableItems();
    auto found = std::find_if(
        received.begin(), received.end(), [&](const Value& c) { return stringValueOf(c["challenge_id"]) == id; });
    if (id.empty() || found == received.end())
        return ReplyEnvelope::refusal(kUnknownItem, "no challenge " + id);
    received.erase(found);
    auto& items = m_inbox.mutableItems();
    // The type is tested as well as the id, so a request of another kind with the same id stays.
    items.erase(std::remove_if(items.begin(), items.end(),
                    [&](const Value& r) {
                        return longLongValueOf(r["request_type"]) == 4 && stringValueOf(r["request_id"]) == id;
                    }),
        items.end());
    return payloadOf(m_challengesReceived.deepCopy());
}

Value SocialState::sendChallenge(const Value& arguments, const std::string& sender, const Value& storiesRecord)
{
    const std::string receiver = stringValueOf(arguments.at(0));
    const std::string mission = stringValueOf(arguments.at(1));
    if (receiver.empty() || mission.empty())
        return ReplyEnvelope::refusal(kBadArguments, "challenges.send takes a receiver and a mission");
    // Checked before the lock is taken, as the stories come from the caller and not from the
    // circle.
    bool missionKnown = false;
    for (const Value& story : storiesRecord["stories"].items())
        for (const Value& each : story["missions"].items())
            missionKnown = missionKnown || stringValueOf(each["mid"]) == mission;
    if (!missionKnown)
        return ReplyEnvelope::refusal(kUnknownItem, "no mission " + mission);
    std::lock_guard lock(m_mutex);
    noteChange();
    // The player's own entry is among the neighbours, so a match in the list alone would let
    // players challenge themselves.
    const bool neighbour = receiver != sender
        && std::any_of(m_neighbours.items().begin(), m_neighbours.items().end(),
            [&](const Value& n) { return stringValueOf(n["uid"]) == receiver; });
    if (!neighbour)
        return ReplyEnvelope::refusal(kUnknownItem, "no neighbour " + receiver);
    // A repeat is a normal answer with success false, not a refusal, and adds no entry.
    for (const Value& sent : m_challengesSent.items())
        if (stringValueOf(sent["uid"]) == receiver && stringValueOf(sent["mission"]) == mission)
            return payloadOf(Value(Dictionary({ { "success", false } })));
    auto& sent = m_challengesSent.mutableItems();
    // Makes room for exactly one entry: at 256 entries it drops 256 - 256 + 1 = 1, and a longer
    // list of 300 drops 45, both leaving 255 before the append. A dropped challenge no longer
    // counts as sent, so the same mission can go to that neighbour again.
    if (sent.size() >= kMaxChallengesSent)
        sent.erase(sent.begin(), sent.begin() + std::ptrdiff_t(sent.size() - kMaxChallengesSent + 1));
    m_challengesSent.append(Value(Dictionary({ { "uid", receiver }, { "mission", mission } })));
    return payloadOf(Value(Dictionary({ { "success", true } })));
}

// Reads the garden and settles the visit under the lock, then pays the player and fills in the
// reply without it.
Value SocialState::loadGarden(const Value& arguments, PlayerState& player, std::int64_t serverTime)
{
    const std::string visitor = stringValueOf(arguments.at(0));
    const std::string owner = stringValueOf(arguments.at(1));
    Value garden;
    std::int64_t likes = 0;
    bool liked = false;
    bool rewarded = false;
    {
        std::lock_guard lock(m_mutex);
        noteChange();
        const Value& stored = m_gardens[owner];
        if (owner.empty() || !stored.isKeyed())
            return ReplyEnvelope::refusal(kUnknownItem, "no garden of " + owner);
        // The reply is built on a deep copy, so the zeroed bonus and the raised score below do not
        // reach the stored garden.
        garden = stored.deepCopy();
        const Value& visitors = m_likes[owner];
        if (visitors.isArray()) {
            likes = std::int64_t(visitors.size());
            for (const Value& v : visitors.items())
                liked = liked || stringValueOf(v) == visitor;
        }
        const std::int64_t day = serverDay(serverTime);
        const Value* last = m_rewardedDays.find(owner);
        // The day is compared and marked under one lock, so two simultaneous visits cannot both be
        // rewarded. A visit at 86,399 falls on day 0 and one at 86,400 on day 1, so both are paid
        // although a second apart. The mark is kept by garden owner.
        rewarded = !last || longLongValueOf(*last) != day;
        if (rewarded)
            m_rewardedDays.set(owner, Value::integer(day));
    }
    Value bonus = garden["neighbor_bonus_visit"].isKeyed() ? garden["neighbor_bonus_visit"] : Value::dictionary();
    // A repeat visit reports zeros, so the client shows no reward that the player's state did not
    // get.
    if (!rewarded) {
        for (const char* key : { "rewarded_xp", "rewarded_energy", "rewarded_ingame" })
            bonus.set(key, Value::integer(0));
    } else {
        addCounter(player, "xp", longLongValueOf(bonus["rewarded_xp"]));
        addCounter(player, "ingame_cash", longLongValueOf(bonus["rewarded_ingame"]));
        addCounter(player, "energy", longLongValueOf(bonus["rewarded_energy"]));
    }
    garden.set("neighbor_bonus_visit", Value::object("NeighborBonusVisitVO", bonus.entries()));
    garden.set("has_liked", Value::integer(liked ? 1 : 0));
    Value user = garden["user"];
    // The stored score is the base and the likes are added for each reply: a base of 10 with 3
    // likes shows 13, and the next load starts from 10 again.
    if (user.isKeyed())
        user.set("garden_liking_score", Value::integer(amountSum(longLongValueOf(user["garden_liking_score"]), likes)));
    return Value(Dictionary({ { "dataVO", Value::object("LoadMuseumVO", garden.entries()) } }));
}

// Records the visitor at most once per garden and answers the owner's user record with the score
// that loadGarden() would show.
Value SocialState::likeGarden(const Value& arguments, const std::string& visitor)
{
    const std::string owner = stringValueOf(arguments.at(0));
    std::lock_guard lock(m_mutex);
    noteChange();
    const Value& stored = m_gardens[owner];
    if (owner.empty() || !stored.isKeyed())
        return ReplyEnvelope::refusal(kUnknownItem, "no garden of " + owner);
    Value visitors = m_likes[owner].isArray() ? m_likes[owner] : Value::array();
    bool counted = false;
    for (const Value& v : visitors.items())
        counted = counted || stringValueOf(v) == visitor;
    // A second like leaves the list as it was, and the answer still carries the current score.
    if (!counted)
        visitors.append(Value(visitor));
    m_likes.set(owner, visitors);
    Dictionary user;
    // The members are copied because the score set below must not replace the stored base, or the
    // likes would be counted again at the next call.
    for (const auto& [key, value] : stored["user"].entries())
        user.set(key, value.deepCopy());
    user.set("garden_liking_score",
        Value::integer(longLongValueOf(stored["user"]["garden_liking_score"]) + std::int64_t(visitors.size())));
    return payloadOf(Value(Dictionary({ { "communityUserVO", Value::object("CommunityUserVO", std::move(user)) } })));
}

} // namespace tessaly::devserver
