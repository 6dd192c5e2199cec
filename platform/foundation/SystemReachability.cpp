/*
 * Tells which kind of network the default route uses and whether a host can be reached, from the
 * kernel's routing tables and its network class directory, read as text. defaultRouteKind() reads
 * the tables, gives their text to the two static parsers, IPv4 first, and passes the interface
 * found to kindOfInterface(). isHostReachable() joins a name lookup to that answer and opens no
 * connection to the host. The process-wide instance is made on first use, behind one mutex.
 */
#include "foundation/SystemReachability.h"

#include "foundation/StringUtils.h"

#include <arpa/inet.h>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <netdb.h>
#include <sstream>
#include <sys/socket.h>
#include <vector>

namespace tessaly {

namespace {

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Reachability>& sharedSlot()
{
    static std::shared_ptr<Reachability> slot;
    return slot;
}

// A file that cannot be opened reads as empty text, in which the parsers find no route.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The fields are views into the line, so the line's storage must outlive them. Runs of blanks
// count as one separator, and no field is empty.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool isAllZero(std::string_view hex)
{
    return !hex.empty() && hex.find_first_not_of('0') == std::string_view::npos;
}

bool isLoopback(const addrinfo* info)
{
    if (info->ai_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(info->ai_addr);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (info->ai_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(info->ai_addr);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

} // namespace

Reachability& Reachability::shared()
{
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<SystemReachability>();
    // The lock guards the slot, not the object: the reference is good only while someone still
    // owns the instance.
    return *slot;
}

std::shared_ptr<Reachability> Reachability::setShared(std::shared_ptr<Reachability> reachability)
{
    std::lock_guard lock(sharedMutex());
    // The previous owner goes back to the caller, who can restore it later. Setting null empties
    // the slot, and the next shared() makes a new SystemReachability.
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(reachability);
    return previous;
}

SystemReachability::SystemReachability(
    std::filesystem::path routeTable, std::filesystem::path ipv6RouteTable, std::filesystem::path netClass)
    : m_routeTable(std::move(routeTable))
    , m_ipv6RouteTable(std::move(ipv6RouteTable))
    , m_netClass(std::move(netClass))
{
}

std::optional<std::string> SystemReachability::defaultRouteInterface(std::string_view routeTable)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT (hex fields).
    constexpr unsigned long routeUp = 0x1;
    std::optional<std::string> best;
    long bestMetric = 0;
    bool header = true;
    for (const auto& line : split(routeTable, "\n")) {
        if (header) {
            header = false;
            continue;
        }
        const auto fields = fieldsOf(line);
        // The mask at index 7 is the last column read. This also drops the empty part after the
        // final newline.
        if (fields.size() < 8)
            continue;
        const unsigned long flags = std::strtoul(std::string(fields[3]).c_str(), nullptr, 16);
        // A default route has both destination and mask zero; a zero destination alone could
        // belong to a narrower route.
        if (!isAllZero(fields[1]) || !isAllZero(fields[7]) || !(flags & routeUp))
            continue;
        const long metric = std::strtol(std::string(fields[6]).c_str(), nullptr, 10);
        // The lowest metric wins, and on a tie the earlier row stays: with eth0 at 100 and wlan0
        // at 600, the answer is eth0.
        if (!best || metric < bestMetric) {
            best = std::string(fields[0]);
            bestMetric = metric;
        }
    }
    return best;
}

bool SystemReachability::hasIpv6DefaultRoute(std::string_view ipv6RouteTable)
{
    // Columns: destination, prefix length, source, source prefix, next hop, metric, refcnt, use,
    // flags, interface. Unreachable default entries go through "lo".
    for (const auto& line : split(ipv6RouteTable, "\n")) {
        const auto fields = fieldsOf(line);
        if (fields.size() < 10)
            continue;
        if (isAllZero(fields[0]) && fields[1] == "00" && fields[9] != "lo")
            return true;
    }
    return false;
}

NetworkKind SystemReachability::kindOfInterface(const std::string& name) const
{
    // A name from the routing table is used as a path component: refuse anything odd.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return NetworkKind::Wifi;
    const auto dir = m_netClass / name;
    std::error_code error;
    // With an error code, exists() answers false on failure instead of throwing, so an unreadable
    // directory falls through to the tests below.
    if (std::filesystem::exists(dir / "wireless", error) || std::filesystem::exists(dir / "phy80211", error))
        return NetworkKind::Wifi;
    if (contains(readText(dir / "uevent"), "DEVTYPE=wwan"))
        return NetworkKind::Wwan;
    for (const char* prefix : { "wwan", "rmnet", "ppp" })
        if (hasPrefix(name, prefix))
            return NetworkKind::Wwan;
    // Whatever was not recognised as mobile counts as Wifi, a wired interface such as eth0
    // included.
    return NetworkKind::Wifi;
}

NetworkKind SystemReachability::defaultRouteKind()
{
    // Unknown means that neither table could be opened; one readable table without a default route
    // gives None.
    if (!std::ifstream(m_routeTable).good() && !std::ifstream(m_ipv6RouteTable).good())
        return NetworkKind::Unknown;
    if (auto name = defaultRouteInterface(readText(m_routeTable)))
        return kindOfInterface(*name);
    // An IPv6-only network: the kernel's table does not name the kind as cheaply; call it Wifi.
    return hasIpv6DefaultRoute(readText(m_ipv6RouteTable)) ? NetworkKind::Wifi : NetworkKind::None;
}

bool SystemReachability::isHostReachable(const std::string& host)
{
    // c_str() would end at an embedded NUL and look up a different, shorter name.
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The lookup may wait on a name server, so this call can block its thread.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool loopbackOnly = true;
    // One address outside loopback is enough to make the answer depend on the default route.
    for (const addrinfo* info = found; info; info = info->ai_next)
        loopbackOnly &= isLoopback(info);
    freeaddrinfo(found);
    const NetworkKind kind = defaultRouteKind();
    // Loopback needs no route, so a local host is reachable even with None or Unknown; other hosts
    // are not.
    return loopbackOnly || kind == NetworkKind::Wifi || kind == NetworkKind::Wwan;
}

} // namespace tessaly
