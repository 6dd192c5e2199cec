/*
 * Turns SIGTERM and SIGINT into an ordinary callback on the run loop. The handler writes the
 * signal's number to a non-blocking pipe, and the loop watches the read end and calls back outside
 * signal context. The write end is a global, so one instance at a time is in effect.
 */
#include "window/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tessaly {

namespace {

constexpr int kStopSignals[] = { SIGTERM, SIGINT };

// Written by the handler, which may do nothing else that is not async-signal-safe.
std::atomic<int> g_stopSignalPipe { -1 };
struct sigaction g_previousStopActions[std::size(kStopSignals)];

extern "C" void onStopSignal(int signal)
{
    // write may change errno under the code that was interrupted.
    const int saved = errno;
    const int fd = g_stopSignalPipe.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals(RunLoop& loop, std::function<void(int)> onSignal)
    : m_loop(loop)
    , m_onSignal(std::move(onSignal))
{
    int fds[2];
    if (g_stopSignalPipe.load() >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readFd = fds[0];
    g_stopSignalPipe.store(fds[1]);
    m_loop.watchSocket(m_readFd, RunLoop::SocketRead, [this](int, unsigned) { drain(); });
    // Installed last, so the first signal already finds a watched pipe.
    struct sigaction action { };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &action, &g_previousStopActions[i]);
}

StopSignals::~StopSignals()
{
    if (m_readFd < 0)
        return;
    // The earlier handlers come back before the pipe is closed.
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &g_previousStopActions[i], nullptr);
    m_loop.unwatchSocket(m_readFd);
    const int writeFd = g_stopSignalPipe.exchange(-1);
    ::close(writeFd);
    ::close(m_readFd);
}

void StopSignals::drain()
{
    unsigned char bytes[16];
    int last = 0;
    // Empties the pipe and keeps the last byte: SIGINT followed by SIGTERM gives one callback,
    // with SIGTERM.
    for (ssize_t n; (n = ::read(m_readFd, bytes, sizeof bytes)) > 0;)
        last = bytes[n - 1];
    if (last == 0)
        return;
    m_received = last;
    if (m_onSignal)
        m_onSignal(last);
}

} // namespace tessaly
