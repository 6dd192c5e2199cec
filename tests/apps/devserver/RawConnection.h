#pragma once

// A raw connection to the local server, for requests no well-behaved client would send, and the
// status of what came back.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace tessaly::devserver {

// A raw connection, for requests no well-behaved client would send.
class RawConnection {
public:
    explicit RawConnection(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Only a guard against a hung test; no check depends on it.
        timeval limit { 20, 0 };
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& bytes)
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything until the server closes.
    std::string receiveAll()
    {
        std::string all;
        char buffer[8192];
        while (true) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            all.append(buffer, std::size_t(n));
        }
        return all;
    }

    // One whole answer: its head, then as many bytes as its Content-Length says; the connection
    // is left as it stands.
    std::string receiveAnswer()
    {
        std::string all;
        char byte = 0;
        while (all.find("\r\n\r\n") == std::string::npos && ::recv(m_fd, &byte, 1, 0) == 1)
            all += byte;
        const auto length = all.find("Content-Length: ");
        std::size_t left = length == std::string::npos ? 0 : std::strtoul(all.c_str() + length + 16, nullptr, 10);
        for (; left > 0 && ::recv(m_fd, &byte, 1, 0) == 1; --left)
            all += byte;
        return all;
    }
    // The server has closed its side (what it sent has been read).
    bool closedByServer()
    {
        char byte = 0;
        return ::recv(m_fd, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// The status of an HTTP/1.1 answer, or 0 when there was none.
inline int statusOf(const std::string& response)
{
    return response.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(response.c_str() + 9) : 0;
}

} // namespace tessaly::devserver
