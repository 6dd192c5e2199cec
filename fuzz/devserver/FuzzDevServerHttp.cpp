// The local server's HTTP front: the input is sent as it stands, as the whole of what a peer sends
// on one connection, to a server in this process whose workers run on the executable's small
// stacks; the harness reads the answer until the server closes. Request heads, malformed or not,
// reach the head's checks, the library's parser and the routes behind them.
#include "DevServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace tessaly::devserver;

struct Harness {
    Harness()
    {
        // The workers' stacks as tessaly-devserver gives them, so a recursion too deep for the
        // real server fails here too.
        pthread_attr_t threads;
        if (pthread_attr_init(&threads) == 0) {
            if (pthread_attr_setstacksize(&threads, DevServer::kThreadStackBytes) == 0)
                pthread_setattr_default_np(&threads);
            pthread_attr_destroy(&threads);
        }
        DevServerSettings settings;
        const char* content = std::getenv("TESSALY_FUZZ_CONTENT");
        if (content && *content) {
            settings.contentRoots.push_back(content);
        } else {
            const auto empty
                = std::filesystem::temp_directory_path() / ("fuzz-devserver-http-" + std::to_string(getpid()));
            std::filesystem::create_directories(empty);
            settings.contentRoots.push_back(empty);
        }
        settings.quiet = true;
        settings.serverTime = 1'300'000'000;
        settings.maxBodyBytes = 64 << 10;
        settings.ioTimeoutSeconds = 1;
        server = std::make_unique<DevServer>(settings);
        if (!server->start())
            std::abort();
    }

    std::unique_ptr<DevServer> server;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: the server's workers run until the process ends.
    static Harness* harness = new Harness;
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (peer < 0)
        std::abort();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(harness->server->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Thousands of connections a second can use up the local ports for a moment: wait for one.
    int tries = 0;
    while (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // libFuzzer's timer signal interrupts a connect, which then goes on by itself.
        if (errno == EINTR || errno == EALREADY) {
            pollfd watched { peer, POLLOUT, 0 };
            int failure = 0;
            socklen_t length = sizeof failure;
            if (::poll(&watched, 1, 5000) == 1 && getsockopt(peer, SOL_SOCKET, SO_ERROR, &failure, &length) == 0
                && failure == 0)
                break;
            errno = failure;
        }
        if ((errno != EADDRNOTAVAIL && errno != EAGAIN) || ++tries > 1000) {
            std::fprintf(stderr, "cannot connect to the server: %s\n", std::strerror(errno));
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Closed by a reset: the harness keeps no port waiting after each input.
    const linger reset { 1, 0 };
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    // Only a guard against a hung run: one connection carries one request, which no fault it
    // could set applies to.
    timeval limit { 5, 0 };
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // The server may answer and close before all of the input is sent; that is an answer too.
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(peer, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(peer, SHUT_WR);
    char buffer[4096];
    while (::recv(peer, buffer, sizeof buffer, 0) > 0) { }
    ::close(peer);
    harness->server->requestLog().clear();
    harness->server->faults().clear();
    harness->server->holds().releaseAll();
    harness->server->setClientVersions(std::nullopt);
    return 0;
}
