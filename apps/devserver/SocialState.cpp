#include "SocialState.h"

namespace tessaly::devserver {

namespace {

Value listOrEmpty(const Value& list)
{
    return list.isArray() ? list.deepCopy() : Value::array();
}

Value listed(const Value& list)
{
    return Value(Dictionary({ { "list", list.deepCopy() } }));
}

} // namespace

void SocialState::seed(const Value& fixtureReply)
{
    std::lock_guard lock(m_mutex);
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

void SocialState::reset()
{
    std::lock_guard lock(m_mutex);
    m_seeded = false;
    m_neighbours = m_community = m_pendingIn = m_pendingOut = m_materialRequests = Value::array();
}

Value SocialState::reply() const
{
    std::lock_guard lock(m_mutex);
    Value pending(Dictionary({ { "in", listed(m_pendingIn) }, { "out", listed(m_pendingOut) } }));
    Value others(Dictionary({ { "community", listed(m_community) }, { "pending", pending } }));
    Value payload(Dictionary({ { "neighbors", listed(m_neighbours) }, { "nonNeighbors", others } }));
    return Value(Dictionary({ { "payload", payload } }));
}

std::int64_t SocialState::neighbourCount() const
{
    std::lock_guard lock(m_mutex);
    return m_neighbours.size() > 0 ? std::int64_t(m_neighbours.size()) - 1 : 0;
}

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

} // namespace tessaly::devserver
