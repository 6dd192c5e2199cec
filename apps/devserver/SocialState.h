#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <mutex>

namespace tessaly::devserver {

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

    Value neighbours() const;
    Value community() const;
    Value pendingIn() const;
    Value pendingOut() const;

    // "requests.askForMaterial" [dids, user ids]: each pair lands in that neighbour's inbox; the
    // answer's payload lists under "already_requested" every neighbour asked for materials on this
    // server day. The user id "0" is no user and is never recorded.
    Value askForMaterial(const Value& arguments, std::int64_t serverTime);
    // The material requests received, one {"uid", "did", "day"} each, oldest first.
    Value materialRequests() const;

private:
    mutable std::mutex m_mutex;
    bool m_seeded = false;
    Value m_neighbours = Value::array();
    Value m_community = Value::array();
    Value m_pendingIn = Value::array();
    Value m_pendingOut = Value::array();
    Value m_materialRequests = Value::array();
};

} // namespace tessaly::devserver
