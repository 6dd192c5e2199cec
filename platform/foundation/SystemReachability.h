#pragma once

#include "foundation/Reachability.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Reachability read from the Linux kernel: the IPv4 routing table (/proc/net/route) for the
// default route and /sys/class/net for what kind of interface carries it, the resolver for hosts.
//
// Kinds: no default route is None; a route through a wireless interface (…/wireless or
// …/phy80211 present) is Wifi; a route through a cellular modem (DEVTYPE=wwan in …/uevent, or a
// name beginning "wwan", "rmnet" or "ppp") is Wwan; any other route (ethernet, a VM's virtual
// interface) is Wifi, because what the game wants to know is whether traffic is metered cellular.
class SystemReachability : public Reachability {
public:
    // The roots are injectable so tests can point them at a fabricated tree.
    explicit SystemReachability(std::filesystem::path routeTable = "/proc/net/route",
        std::filesystem::path ipv6RouteTable = "/proc/net/ipv6_route",
        std::filesystem::path netClass = "/sys/class/net");

    bool isHostReachable(const std::string& host) override;
    NetworkKind defaultRouteKind() override;

    // The interface of the IPv4 default route with the lowest metric in /proc/net/route text.
    static std::optional<std::string> defaultRouteInterface(std::string_view routeTable);
    // Whether /proc/net/ipv6_route text holds a default (::/0) route other than through "lo".
    static bool hasIpv6DefaultRoute(std::string_view ipv6RouteTable);
    NetworkKind kindOfInterface(const std::string& interfaceName) const;

private:
    std::filesystem::path m_routeTable;
    std::filesystem::path m_ipv6RouteTable;
    std::filesystem::path m_netClass;
};

} // namespace tessaly
