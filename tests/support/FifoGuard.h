#pragma once

// A guard for tests that put a FIFO where the program expects a file: a regression that opens
// the FIFO and waits for its other end must fail the test, not hang the run.

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace tessaly::test {

// Runs `body` on this thread while a guard waits up to `seconds` of real time for it to end. A
// body still running then is freed by opening the FIFO's other ends (a reader blocked in open()
// gets a writer that closes at once, a writer a reader), again until it ends. Answers whether the
// guard had to step in: the body blocked on the FIFO.
inline bool blockedOnFifo(const std::filesystem::path& fifo, const std::function<void()>& body, double seconds = 10)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool freed = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; }))
            return;
        freed = true;
        while (!done) {
            for (int flags : { O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK }) {
                const int fd = ::open(fifo.c_str(), flags | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
        }
    });
    body();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    guard.join();
    return freed;
}

} // namespace tessaly::test
