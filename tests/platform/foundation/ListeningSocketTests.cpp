// A burst of connections to a socket that listens with a short queue: once widened, every connect
// completes at once, none waits for the kernel to resend it.
#include "foundation/ListeningSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

namespace tessaly::test {
namespace {

class Socket {
public:
    Socket()
        : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Connections that complete while nobody accepts; each gets a fifth of a second to do so.
int connectsThatComplete(int port, int attempts, std::vector<Socket>& clients)
{
    int completed = 0;
    for (int i = 0; i < attempts; ++i) {
        Socket& client = clients.emplace_back();
        // A dropped connect would otherwise wait for the kernel's resends.
        timeval patience { 0, 200'000 };
        setsockopt(client.fd(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        const sockaddr_in address = loopback(port);
        if (connect(client.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            ++completed;
    }
    return completed;
}

TEST(ListeningSocket, AWidenedQueueTakesABurstOfConnectionsNobodyHasAcceptedYet)
{
    Socket server;
    sockaddr_in address = loopback(0);
    ASSERT_EQ(bind(server.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(server.fd(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    ASSERT_EQ(listen(server.fd(), 1), 0);

    widenListenBacklog(port);
    std::vector<Socket> clients;
    EXPECT_EQ(connectsThatComplete(port, 16, clients), 16);
}

TEST(ListeningSocket, APortNobodyListensOnIsLeftAlone)
{
    Socket bound;
    sockaddr_in address = loopback(0);
    ASSERT_EQ(bind(bound.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(bound.fd(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    widenListenBacklog(ntohs(address.sin_port));
    int listening = 1;
    socklen_t size = sizeof listening;
    ASSERT_EQ(getsockopt(bound.fd(), SOL_SOCKET, SO_ACCEPTCONN, &listening, &size), 0);
    EXPECT_EQ(listening, 0) << "a bound socket is not made to listen";
}

} // namespace
} // namespace tessaly::test
