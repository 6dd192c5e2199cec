#pragma once

#include "foundation/Value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace tessaly::devserver {

class PlayerState;

// The player's social circle as the server keeps it: the neighbours (the player's own entry
// counted, as the client counts it), the community, and the neighbour requests received and sent.
// Seeded once from the "friends.getAllFriends" fixture's lists and kept across the client's
// reconnects, so commands can change it; "friends.getAllFriends" answers from it and the wonder
// rules count its neighbours. Any thread.
class SocialState {
public:
    // Takes the lists of the fixture's reply members; a list it lacks starts empty.
    void seed(const Value& fixtureReply);
    bool isSeeded() const;
    void reset();

    // The reply members: {"payload": {"neighbors": {"list"}, "nonNeighbors": {"community": {"list"},
    // "pending": {"in": {"list"}, "out": {"list"}}}}}.
    Value reply() const;
    // The neighbours besides the player.
    std::int64_t neighbourCount() const;

    // The commands that change the circle; each answers the reply's members, or an error record's
    // members ({"errorVO"} with "notify") that changes nothing.
    // "requests.accept" / "requests.ignore" [requestId]: the incoming request leaves the pending
    // list; an accepted one makes its sender a neighbour. {"payload": the lists}.
    Value answerRequest(const Value& arguments, bool accept);
    // "requests.send" [ids, second]: each community user of `ids` (one id or a list) gets an
    // outgoing request; the network ids of an invitation are taken as they are. {"payload"}.
    Value sendRequests(const Value& arguments);
    // "requests.sendWithPlayId" [playId]: a request to the community player of that play ID (case
    // ignored), refused past `allowed` invites in a window of `windowHours` from its first invite.
    Value sendWithPlayId(const Value& arguments, std::int64_t allowed, std::int64_t windowHours, std::int64_t now);
    // Whether a user of the circle carries the play ID (case ignored).
    bool isPlayIdTaken(const std::string& playId) const;

    // ---- The inbox, challenges and gardens (seeded from the "requests.get" and "museum.load"
    // fixtures; see SocialStateInbox.cpp).
    // Takes the fixture inbox's "payload" and the fixture gardens ({"gardens": uid -> dataVO}).
    void seedInbox(const Value& requestsFixture, const Value& gardensFixture);
    bool isInboxSeeded() const;
    // "requests.get": {"payload": {"requestInboxVOList", "decorations", "gifts"}}, with the gifts
    // other players sent to `receiver` after the fixture's requests.
    Value inbox(const std::string& receiver = {}) const;
    // "requests.accept" / "requests.ignore" of an inbox request: null when `requestId` is no inbox
    // request. An accepted neighbour request makes a neighbour; an accepted gift goes into the
    // player's state and answers {"payload": {"data": the gift}}; a building gift with the stored
    // piece ("md_vo") and its definition ("d_vo").
    Value answerInboxRequest(
        const std::string& requestId, bool accept, PlayerState& player, std::int64_t serverTime = 0);
    // "challenges.get" / "challenges.accept" / "challenges.decline": the challenges received.
    Value challengesReceived() const;
    Value answerChallenge(const Value& arguments);
    // "challenges.send" [receiver, mission]: {"payload": {"success"}}, NO for a mission already
    // sent to that neighbour. The receiver is a neighbour other than `sender`, the mission one of
    // `storiesRecord` (the stories reply's "dataVO"); anything else is refused. The challenges sent
    // are kept up to kMaxChallengesSent, the oldest going first.
    Value sendChallenge(const Value& arguments, const std::string& sender, const Value& storiesRecord);
    static constexpr std::size_t kMaxChallengesSent = 256;
    // "museum.load" [userId, friendId]: the neighbour's garden; its reward only on the first visit
    // of a server day, added to the player's state too.
    Value loadGarden(const Value& arguments, PlayerState& player, std::int64_t serverTime);
    // "user.likedAGarden" [uid]: one like per visitor; {"payload": {"communityUserVO"}}.
    Value likeGarden(const Value& arguments, const std::string& visitor);

    Value neighbours() const;
    Value community() const;
    Value pendingIn() const;
    Value pendingOut() const;

    // What survives a restart of the server; fields added to the circle join both.
    Value saved() const;
    // Counts the calls that may have changed the circle (every one that is not const), so the
    // state file takes the circle again only after one: with thousands of neighbours it is most
    // of the state, and most changes leave it as it was.
    std::uint64_t changes() const { return m_changes.load(std::memory_order_acquire); }
    void restore(const Value& saved);
    // "requests.askForMaterial" [dids, user ids]: each pair lands in that neighbour's inbox; the
    // answer's payload lists under "already_requested" every neighbour asked for materials on this
    // server day. The user id "0" is no user and is never recorded.
    Value askForMaterial(const Value& arguments, std::int64_t serverTime);
    // The material requests received, one {"uid", "did", "day"} each, oldest first.
    Value materialRequests() const;

    // "gift.send" [user ids, GiftVO]: a gift of `catalogue` ({"UNLOCKED_GIFTS", "LOCKED_GIFTS"})
    // that `level` reaches goes to each listed neighbour not given a gift in the last 86,400 s;
    // each gets an incoming gift from `sender` (the player's user record), a request of its inbox
    // when that neighbour plays here. {"payload": {"recievers"}}, or a refusal for any other gift.
    Value sendGift(const Value& arguments, const Value& catalogue, std::int64_t level, std::int64_t serverTime,
        const Value& sender = Value());
    // The gifts sent, one {"uid", "gift_id", "title", "time"} each, oldest first.
    Value giftsSent() const;

    // The server day of a time: whole days since 1970, earlier times rounding down.
    static std::int64_t serverDay(std::int64_t serverTime);

private:
    Value replyLocked() const;
    // Lets the requests of one sender hold one record of it where their records are equal.
    static void shareSenders(Value& inbox);
    void noteChange() { m_changes.fetch_add(1, std::memory_order_acq_rel); }

    std::atomic<std::uint64_t> m_changes { 0 };

    mutable std::mutex m_mutex;
    bool m_seeded = false;
    Value m_neighbours = Value::array();
    Value m_community = Value::array();
    Value m_pendingIn = Value::array();
    Value m_pendingOut = Value::array();
    std::int64_t m_nextRequestId = 900;
    // The inbox, challenges and gardens.
    bool m_inboxSeeded = false;
    Value m_inbox = Value::array(); // RequestInboxVO records
    Value m_giftCatalogues = Value::dictionary(); // "decorations", "gifts"
    Value m_challengesReceived = Value::array(); // ChallengeVO records
    Value m_challengesSent = Value::array(); // {"uid", "mission"}
    Value m_gardens = Value::dictionary(); // uid -> LoadMuseumVO members
    Value m_likes = Value::dictionary(); // uid -> [visitor uids]
    Value m_rewardedDays = Value::dictionary(); // uid -> the server day of the last rewarded visit
    std::int64_t m_inviteWindowStart = 0;
    std::int64_t m_invitesInWindow = 0;
    Value m_materialRequests = Value::array();
    Value m_giftsSent = Value::array();
    Value m_giftsDelivered = Value::array(); // {"receiver", "request": RequestInboxVO}
};

} // namespace tessaly::devserver
