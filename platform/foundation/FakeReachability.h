#pragma once

#include "foundation/Reachability.h"

#include <set>
#include <string>

namespace tessaly {

// Reachability as a test says: a route kind, and which hosts answer (all of them by default
// while the kind is not None).
class FakeReachability : public Reachability {
public:
    bool isHostReachable(const std::string& host) override
    {
        ++m_hostQueries;
        if (m_kind == NetworkKind::None)
            return false;
        return m_allHosts || m_hosts.count(host) > 0;
    }
    NetworkKind defaultRouteKind() override { return m_kind; }

    void setKind(NetworkKind kind) { m_kind = kind; }
    // Only the listed hosts answer from now on.
    void setReachableHosts(std::set<std::string> hosts)
    {
        m_allHosts = false;
        m_hosts = std::move(hosts);
    }
    int hostQueries() const { return m_hostQueries; }

private:
    NetworkKind m_kind = NetworkKind::Wifi;
    bool m_allHosts = true;
    std::set<std::string> m_hosts;
    int m_hostQueries = 0;
};

} // namespace tessaly
