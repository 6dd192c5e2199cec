#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

namespace tessaly::devserver {

// The port of an IPv4 or IPv6 socket address; -1 for any other family.
inline int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

} // namespace tessaly::devserver
