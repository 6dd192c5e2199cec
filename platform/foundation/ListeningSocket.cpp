/*
 * Finds the socket by walking the process's open descriptors in /proc/self/fd, and calls listen()
 * again on each listening IPv4 socket bound to the port.
 */
#include "foundation/ListeningSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessaly {

void widenListenBacklog(int port)
{
    std::error_code error;
    // If the folder cannot be opened, the error code keeps this from throwing and the loop has
    // nothing to visit.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        const std::string name = entry.path().filename().string();
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc())
            continue;
        int listening = 0;
        socklen_t length = sizeof listening;
        // Files and pipes fail the call, and connected sockets report 0.
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening)
            continue;
        sockaddr_in address {};
        socklen_t addressLength = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port)
            listen(fd, SOMAXCONN);
    }
}

} // namespace tessaly
