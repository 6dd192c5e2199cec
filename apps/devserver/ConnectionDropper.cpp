/*
 * Searches the process's own descriptors under /proc/self/fd for a socket with the given port pair
 * and shuts it down.
 */
#include "ConnectionDropper.h"
#include "SocketPort.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaly::devserver {

bool dropConnection(int localPort, int remotePort)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        // Skips the standard streams and the listing's own descriptor; "." and ".." become 0 in
        // atoi and drop out here too.
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        sockaddr_storage local {}, peer {};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            // Only shut down, not closed: the descriptor still belongs to the code serving it.
            shutdown(fd, SHUT_RDWR);
            found = true;
        }
    }
    closedir(dir);
    return found;
}

} // namespace tessaly::devserver
