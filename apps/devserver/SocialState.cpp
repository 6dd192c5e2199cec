/*
 * Keeps the player's neighbours, the community and the pending requests as lists of records, and
 * moves records between them. sendRequests takes a record from the community to the outgoing
 * requests, and answerRequest takes one from the incoming requests to the neighbours or drops it.
 * These calls answer with the full lists built by replyLocked, or with a refusal. The state is
 * guarded by m_mutex, and methods that change it call noteChange while they hold it. saved and
 * restore carry the state across a restart and must agree on member names.
 */
#include "SocialState.h"

#include "ReplyEnvelope.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <cctype>

namespace tessaly::devserver {

namespace {

// Anything but an array becomes an empty list, so a fixture that lacks a section still leaves a
// list that can be searched and appended to. The deep copy keeps later changes here out of the
// fixture.
Value listOrEmpty(const Value& list)
{
    return list.isArray() ? list.deepCopy() : Value::array();
}

// Copies the list because the reply is used after the lock is released, when the stored list may
// change.
Value listed(const Value& list)
{
    return Value(Dictionary({ { "list", list.deepCopy() } }));
}

std::string folded(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for the negative values a
    // plain char may have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The record under another class name, with its members (a request id dropped or added).
Value recast(const Value& record, const char* className, std::optional<std::int64_t> requestId)
{
    Dictionary members;
    for (const auto& [key, value] : record.entries())
        if (key != "req_id")
            members.set(key, value);
    if (requestId)
        members.set("req_id", Value::integer(*requestId));
    return Value::object(className, std::move(members));
}

// Answers an iterator into the list's own items, or their end when nothing matches. Appending to
// or erasing from that list invalidates it, so callers take what they need first.
std::vector<Value>::iterator findBy(Value& list, const char* key, const std::string& wanted, bool ignoreCase = false)
{
    auto& items = list.mutableItems();
    return std::find_if(items.begin(), items.end(), [&](const Value& record) {
        const std::string have = stringValueOf(record[key]);
        return ignoreCase ? folded(have) == folded(wanted) : have == wanted;
    });
}

} // namespace

void SocialState::seed(const Value& fixtureReply)
{
    std::lock_guard lock(m_mutex);
    noteChange();
    const Value& payload = fixtureReply["payload"];
    const Value& others = payload["nonNeighbors"];
    m_neighbours = listOrEmpty(payload["neighbors"]["list"]);
    m_community = listOrEmpty(others["community"]["list"]);
    m_pendingIn = listOrEmpty(others["pending"]["in"]["list"]);
    m_pendingOut = listOrEmpty(others["pending"]["out"]["list"]);
    m_seeded = true;
}

bool SocialState::isSeeded() const
{
    std::lock_guard lock(m_mutex);
    return m_seeded;
}

// m_nextRequestId is left as it is, so request ids keep rising across a reset.
void SocialState::reset()
{
    std::lock_guard lock(m_mutex);
    noteChange();
    m_seeded = false;
    m_neighbours = m_community = m_pendingIn = m_pendingOut = m_materialRequests = m_giftsSent = m_giftsDelivered
        = Value::array();
}

Value SocialState::reply() const
{
    std::lock_guard lock(m_mutex);
    return replyLocked();
}

// The caller must hold m_mutex. Methods that have locked it call this instead of reply, which
// would lock it a second time.
Value SocialState::replyLocked() const
{
    Value pending(Dictionary({ { "in", listed(m_pendingIn) }, { "out", listed(m_pendingOut) } }));
    Value others(Dictionary({ { "community", listed(m_community) }, { "pending", pending } }));
    // A neighbour's record carries the likes its garden received here since the server started.
    Value neighbours = m_neighbours.deepCopy();
    if (neighbours.isArray())
        for (Value& neighbour : neighbours.mutableItems()) {
            // m_likes holds a list of visitors for each uid. Their number is added to the copy
            // made above, not to the stored record, so repeated replies do not add it again: a
            // stored score of 10 with 3 visitors is sent as 13 each time.
            const Value& visitors = m_likes[stringValueOf(neighbour["uid"])];
            if (neighbour.isKeyed() && visitors.isArray() && visitors.size() > 0)
                neighbour.set("garden_liking_score",
                    Value::integer(longLongValueOf(neighbour["garden_liking_score"]) + std::int64_t(visitors.size())));
        }
    Value payload(Dictionary({ { "neighbors", listed(neighbours) }, { "nonNeighbors", others } }));
    return Value(Dictionary({ { "payload", payload } }));
}

std::int64_t SocialState::neighbourCount() const
{
    std::lock_guard lock(m_mutex);
    // One record of the list is not counted: three records give 2. The size test keeps an empty
    // list at 0 instead of -1.
    return m_neighbours.size() > 0 ? std::int64_t(m_neighbours.size()) - 1 : 0;
}

// This and the three getters below hand out deep copies, so a caller can read the list without the
// lock and cannot alter the state through it.
Value SocialState::neighbours() const
{
    std::lock_guard lock(m_mutex);
    return m_neighbours.deepCopy();
}

Value SocialState::community() const
{
    std::lock_guard lock(m_mutex);
    return m_community.deepCopy();
}

Value SocialState::pendingIn() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingIn.deepCopy();
}

Value SocialState::pendingOut() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingOut.deepCopy();
}

Value SocialState::answerRequest(const Value& arguments, bool accept)
{
    std::lock_guard lock(m_mutex);
    noteChange();
    const std::string requestId = stringValueOf(arguments.at(0));
    auto found = findBy(m_pendingIn, "req_id", requestId);
    // An empty id is refused whatever the search found, so a call without an id cannot pick a
    // record.
    if (requestId.empty() || found == m_pendingIn.mutableItems().end())
        return ReplyEnvelope::refusal(kUnknownItem, "no request " + requestId);
    // Taken before the erase, which invalidates the iterator. A declined request ends with the
    // erase; an accepted one goes on to the neighbours without its request id.
    Value sender = *found;
    m_pendingIn.mutableItems().erase(found);
    if (accept)
        m_neighbours.append(recast(sender, "NeighborVO", std::nullopt));
    return replyLocked();
}

Value SocialState::sendRequests(const Value& arguments)
{
    std::lock_guard lock(m_mutex);
    noteChange();
    const Value& ids = arguments.at(0);
    // The argument may be one id or an array of them. A null one leaves the list empty, and the
    // reply then shows the lists unchanged.
    std::vector<std::string> wanted;
    if (ids.isArray())
        for (const Value& id : ids.items())
            wanted.push_back(stringValueOf(id));
    else if (!ids.isNullish())
        wanted.push_back(stringValueOf(ids));
    // The whole batch is checked before any record moves, so one unknown id refuses it with the
    // lists as they were.
    for (const std::string& id : wanted)
        if (findBy(m_community, "uid", id) == m_community.mutableItems().end())
            return ReplyEnvelope::refusal(kUnknownItem, "no community player " + id);
    for (const std::string& id : wanted) {
        auto found = findBy(m_community, "uid", id);
        // A player who already has an outgoing request gets no second record and uses up no
        // request id.
        if (findBy(m_pendingOut, "uid", id) == m_pendingOut.mutableItems().end())
            m_pendingOut.append(recast(*found, "PendingUserVO", m_nextRequestId++));
        m_community.mutableItems().erase(found);
    }
    return replyLocked();
}

Value SocialState::sendWithPlayId(
    const Value& arguments, std::int64_t allowed, std::int64_t windowHours, std::int64_t now)
{
    std::lock_guard lock(m_mutex);
    noteChange();
    const std::string playId = stringValueOf(arguments.at(0));
    // Checked before the community search so that a neighbour's play ID gets its own refusal code.
    // Play IDs are matched ignoring case.
    if (!playId.empty() && findBy(m_neighbours, "play_id", playId, true) != m_neighbours.mutableItems().end())
        return ReplyEnvelope::refusal(kAlreadyNeighbour, "the play ID " + playId + " is a neighbour's");
    auto found = findBy(m_community, "play_id", playId, true);
    if (playId.empty() || found == m_community.mutableItems().end())
        return ReplyEnvelope::refusal(kUnknownPlayId, "no player with the play ID " + playId);
    // The window opens with its first invite, not at fixed hours. With windowHours 24 it lasts
    // 86,400 seconds: an invite exactly that long after the start still counts in the old window,
    // and one second later a new window begins.
    if (m_invitesInWindow == 0 || now - m_inviteWindowStart > windowHours * 3600) {
        m_inviteWindowStart = now;
        m_invitesInWindow = 0;
    }
    // With allowed at 3, the fourth invite in a window is refused. An unknown play ID or a
    // neighbour's has returned before this point and costs no invite.
    if (m_invitesInWindow >= allowed)
        return ReplyEnvelope::refusal(kNoInvitesLeft, "no free invites left before the window ends");
    ++m_invitesInWindow;
    // Unlike sendRequests, this leaves the record in m_community, so the same play ID can be found
    // again. The test keeps that player from being listed twice.
    if (findBy(m_pendingOut, "uid", stringValueOf((*found)["uid"])) == m_pendingOut.mutableItems().end())
        m_pendingOut.append(recast(*found, "PendingUserVO", m_nextRequestId++));
    return replyLocked();
}

// Looks through all four lists ignoring case, so "AbC" is taken when any record holds "abc".
bool SocialState::isPlayIdTaken(const std::string& playId) const
{
    std::lock_guard lock(m_mutex);
    for (const Value* list : { &m_neighbours, &m_community, &m_pendingIn, &m_pendingOut })
        for (const Value& record : list->items())
            if (folded(stringValueOf(record["play_id"])) == folded(playId))
                return true;
    return false;
}

std::int64_t SocialState::serverDay(std::int64_t serverTime)
{
    constexpr std::int64_t kSecondsPerDay = 86400;
    // Integer division rounds toward zero, which would put the second before time 0 into day 0.
    // The shift rounds down instead: 86399 gives day 0, 86400 gives day 1 and -1 gives day -1.
    return serverTime >= 0 ? serverTime / kSecondsPerDay : (serverTime - kSecondsPerDay + 1) / kSecondsPerDay;
}

// The names must match those restore reads. The ones in kSocialMembers are also required by
// checkSavedState, which refuses a seeded state that lacks one.
Value SocialState::saved() const
{
    std::lock_guard lock(m_mutex);
    return Value::dictionary({ { "seeded", Value(m_seeded) }, { "neighbours", m_neighbours.deepCopy() },
        { "community", m_community.deepCopy() }, { "pendingIn", m_pendingIn.deepCopy() },
        { "pendingOut", m_pendingOut.deepCopy() }, { "nextRequestId", Value(m_nextRequestId) },
        { "inviteWindowStart", Value(m_inviteWindowStart) }, { "invitesInWindow", Value(m_invitesInWindow) },
        { "materialRequests", m_materialRequests.deepCopy() }, { "giftsSent", m_giftsSent.deepCopy() },
        { "giftsDelivered", m_giftsDelivered.deepCopy() }, { "inboxSeeded", Value(m_inboxSeeded) },
        { "inbox", m_inbox.deepCopy() }, { "giftCatalogues", m_giftCatalogues.deepCopy() },
        { "challengesReceived", m_challengesReceived.deepCopy() }, { "challengesSent", m_challengesSent.deepCopy() },
        { "gardens", m_gardens.deepCopy() }, { "likes", m_likes.deepCopy() },
        { "rewardedDays", m_rewardedDays.deepCopy() } });
}

void SocialState::restore(const Value& saved)
{
    // An unseeded or malformed state changes nothing, and noteChange is not called.
    if (!saved.isKeyed() || !saved["seeded"].isBool() || !saved["seeded"].asBool())
        return;
    std::lock_guard lock(m_mutex);
    noteChange();
    const auto list = [&](const char* key) { return saved[key].isArray() ? saved[key].deepCopy() : Value::array(); };
    m_neighbours = list("neighbours");
    m_community = list("community");
    m_pendingIn = list("pendingIn");
    m_pendingOut = list("pendingOut");
    const auto number
        = [&](const char* key, std::int64_t fallback) { return saved[key].isNumber() ? saved[key].asInt() : fallback; };
    // Without a saved number the counter keeps its present value, while the invite window falls
    // back to 0, which makes the next invite open a new one.
    m_nextRequestId = number("nextRequestId", m_nextRequestId);
    m_inviteWindowStart = number("inviteWindowStart", 0);
    m_invitesInWindow = number("invitesInWindow", 0);
    m_materialRequests = list("materialRequests");
    m_giftsSent = list("giftsSent");
    m_giftsDelivered = list("giftsDelivered");
    // The inbox, the challenges and the neighbours' gardens come with the inbox's own seed.
    if (saved["inboxSeeded"].isBool() && saved["inboxSeeded"].asBool()) {
        const auto keyed
            = [&](const char* key) { return saved[key].isKeyed() ? saved[key].deepCopy() : Value::dictionary(); };
        m_inbox = list("inbox");
        shareSenders(m_inbox);
        m_giftCatalogues = keyed("giftCatalogues");
        m_challengesReceived = list("challengesReceived");
        m_challengesSent = list("challengesSent");
        m_gardens = keyed("gardens");
        m_likes = keyed("likes");
        m_rewardedDays = keyed("rewardedDays");
        // Reached only when the saved inbox was seeded; otherwise the members set in this block
        // keep what they held before.
        m_inboxSeeded = true;
    }
    m_seeded = true;
}

} // namespace tessaly::devserver
