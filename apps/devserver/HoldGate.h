#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tessaly::devserver {

// Where held requests wait until the control endpoint releases them, first held first released.
// A release lets go of requests waiting now; it is not saved up for requests still to come.
class HoldGate {
public:
    enum class Outcome {
        Released,
        Full, // too many requests held already: each one ties up a server thread
        ShuttingDown,
    };

    explicit HoldGate(std::size_t capacity);

    Outcome wait();
    // Answers how many were let go.
    std::size_t release(std::size_t count);
    std::size_t releaseAll();
    std::size_t held() const;

    // Sleeps in real time; false when the server began to shut down meanwhile.
    bool sleep(std::chrono::milliseconds duration);

    // Lets every waiter go with ShuttingDown and refuses new ones.
    void shutdown();
    bool isShuttingDown() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_capacity;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_releasedUpTo = 0; // tickets below this may go
    std::size_t m_waiting = 0;
    bool m_shuttingDown = false;
};

} // namespace tessaly::devserver
