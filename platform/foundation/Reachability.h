#pragma once

#include <memory>
#include <string>

namespace tessaly {

// How the device reaches the network by default. The game only tells cellular ("wwan") from
// everything else ("wifi"), so a wired connection counts as Wifi. Unknown: the routing tables
// could not be read at all, which is not the same as "no route".
enum class NetworkKind { None, Wifi, Wwan, Unknown };

// Whether the network is there. The program asks shared(); tests install a FakeReachability.
class Reachability {
public:
    virtual ~Reachability() = default;

    // The host's name resolves and a route to it exists (a loopback host needs no default route).
    virtual bool isHostReachable(const std::string& host) = 0;
    virtual NetworkKind defaultRouteKind() = 0;

    // The installed instance; a SystemReachability until setShared replaces it.
    static Reachability& shared();
    // Installs `reachability` (null restores the system one) and returns the previous.
    static std::shared_ptr<Reachability> setShared(std::shared_ptr<Reachability> reachability);
};

} // namespace tessaly
