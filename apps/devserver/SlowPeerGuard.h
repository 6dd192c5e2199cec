#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace tessaly::devserver {

// Closes the server side of connections that have not delivered a whole request head within a
// deadline. The HTTP library's timeout counts from a connection's last byte, so a peer that sends
// a header line now and then would stay for good. The guard finds the server's connections among
// the process's own descriptors and learns from the front which peers have sent their head: the
// front says so the moment a head is whole, before any worker takes it, so a request that waits
// for one is never cut.
class SlowPeerGuard {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `clock` empty: the steady clock.
    SlowPeerGuard(std::chrono::milliseconds deadline, Clock clock = {});
    ~SlowPeerGuard();
    SlowPeerGuard(const SlowPeerGuard&) = delete;
    SlowPeerGuard& operator=(const SlowPeerGuard&) = delete;

    // Sweeps the connections accepted on `port` every `interval` on a thread of its own.
    void start(int port, std::chrono::milliseconds interval);
    void stop();

    // The peer at `remotePort` has sent its request head; its connection is left alone.
    void headArrived(int remotePort);

    // One pass: notes new connections and closes those past the deadline. Answers how many it closed.
    std::size_t sweep();
    // Connections of the server seen by the last sweep.
    std::size_t tracked() const;
    // Peers noted as having sent their head and not yet seen gone.
    std::size_t headsArrived() const;

private:
    struct Connection {
        std::chrono::steady_clock::time_point seen;
        int remotePort = -1;
        bool closed = false;
    };

    std::chrono::steady_clock::time_point now() const;

    const std::chrono::milliseconds m_deadline;
    const Clock m_clock;
    int m_port = -1;

    mutable std::mutex m_mutex;
    std::map<std::uint64_t, Connection> m_connections; // by socket inode, which no reuse of a descriptor repeats
    std::map<int, std::chrono::steady_clock::time_point> m_headsArrived; // by remote port

    std::mutex m_stopMutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tessaly::devserver
