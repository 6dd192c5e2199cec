/*
 * Finds the server's connections by walking /proc/self/fd and shuts down those whose peer has sent
 * no whole head in time. start runs sweep on a thread at each interval, while headArrived reports
 * the peers to spare. m_mutex guards the port and both maps; m_stopMutex and the condition
 * variable serve only to end the thread.
 */
#include "SlowPeerGuard.h"
#include "SocketPort.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

namespace tessaly::devserver {

SlowPeerGuard::SlowPeerGuard(std::chrono::milliseconds deadline, Clock clock)
    : m_deadline(deadline)
    , m_clock(std::move(clock))
{
}

SlowPeerGuard::~SlowPeerGuard()
{
    stop();
}

std::chrono::steady_clock::time_point SlowPeerGuard::now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

void SlowPeerGuard::start(int port, std::chrono::milliseconds interval)
{
    // Ends an earlier thread first: assigning to a std::thread that is still joinable would
    // terminate the process. With no thread running, m_stopping can be reset without its lock.
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_port = port;
    }
    m_stopping = false;
    m_thread = std::thread([this, interval] {
        std::unique_lock lock(m_stopMutex);
        // Returns false when the interval has passed and true once stop has set the flag, so stop
        // need not wait out a long interval.
        while (!m_stopped.wait_for(lock, interval, [this] { return m_stopping; }))
            sweep();
    });
}

void SlowPeerGuard::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    m_thread.join();
}

void SlowPeerGuard::headArrived(int remotePort)
{
    std::lock_guard lock(m_mutex);
    m_headsArrived[remotePort] = now();
}

std::size_t SlowPeerGuard::sweep()
{
    std::lock_guard lock(m_mutex);
    if (m_port <= 0)
        return 0;
    // One time serves the whole pass. The deadline counts from the first sweep that saw a
    // connection, not from its accept, so a connection can outlive the deadline by some sweep
    // intervals.
    const auto started = now();
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return 0;
    std::size_t closed = 0;
    std::set<std::uint64_t> alive;
    std::set<int> livePeers;
    while (dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        // Besides the standard streams this skips "." and "..", which atoi reads as 0, and the
        // descriptor of the directory being read.
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        struct stat info { };
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage local {}, peer {};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // The listening socket has no peer; the clients of an in-process server have another port.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 || portOf(local) != m_port
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        const std::uint64_t inode = info.st_ino;
        const int remotePort = portOf(peer);
        alive.insert(inode);
        livePeers.insert(remotePort);
        // try_emplace leaves a known connection's record alone, so its first-seen time is not
        // renewed by later sweeps.
        auto [it, added] = m_connections.try_emplace(inode, Connection { started, remotePort });
        if (added || m_headsArrived.count(remotePort) != 0)
            continue;
        if (!it->second.closed && started - it->second.seen >= m_deadline) {
            // Only shut down, not closed: the descriptor belongs to the HTTP library, and closing
            // it here could let its number be reused while the library still holds it.
            shutdown(fd, SHUT_RDWR);
            it->second.closed = true;
            ++closed;
        }
    }
    closedir(dir);

    std::erase_if(m_connections, [&](const auto& item) { return alive.count(item.first) == 0; });
    // A head noted before this pass whose connection is gone belongs to no one any more.
    std::erase_if(
        m_headsArrived, [&](const auto& item) { return item.second < started && livePeers.count(item.first) == 0; });
    return closed;
}

std::size_t SlowPeerGuard::tracked() const
{
    std::lock_guard lock(m_mutex);
    return m_connections.size();
}

std::size_t SlowPeerGuard::headsArrived() const
{
    std::lock_guard lock(m_mutex);
    return m_headsArrived.size();
}

} // namespace tessaly::devserver
