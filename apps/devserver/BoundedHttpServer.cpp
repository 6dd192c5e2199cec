/*
 * Carries an accepted connection through one request: the bytes of the head are received here and
 * fed to a scanner until it stops asking for more, then either a plain-text refusal goes out or
 * the library processes the request. Received bytes have left the socket, so a stream replays them
 * to the library before it turns to the socket itself. Waiting is done with poll under the
 * server's read and write timeouts, apart from the short drain after a refusal. The entry method
 * closes the socket on each of its ways out.
 */
#include "BoundedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

namespace tessaly::devserver {

namespace {

// Bytes of a refused request still read (and dropped) after its answer, so that closing with
// unread bytes does not reset the connection before the peer has read the answer.
constexpr std::size_t kDrainBytes = std::size_t { 64 } << 10;
// Bounds the drain as a whole and also each single wait within it.
constexpr int kDrainMilliseconds = 200;

// The sum is made in 64 bits and capped at one hour, so it fits poll's int: 5 s and 250000 us give
// 5250. Parts below a millisecond are cut off, so 0 s and 500 us give 0, a poll that does not
// wait.
int millisecondsOf(time_t seconds, time_t microseconds)
{
    return static_cast<int>(std::min<long long>(seconds * 1000LL + microseconds / 1000, 3'600'000));
}

bool waitFor(int socket, short events, int milliseconds)
{
    pollfd watched { socket, events, 0 };
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    // A hang-up or socket error counts as ready too, so the caller goes on to recv or send and
    // learns the outcome there instead of taking it for a timeout.
    return ready > 0 && (watched.revents & (events | POLLHUP | POLLERR)) != 0;
}

void addressOf(bool peer, int socket, std::string& ip, int& port)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    const int got = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    // On failure both outputs keep what the caller put in them.
    if (got != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// The connection as the library reads it: the bytes already taken off the socket (the head and
// the body's start), then the socket itself, under the server's read and write timeouts.
class PrefixedSocketStream final : public httplib::Stream {
public:
    PrefixedSocketStream(int socket, std::string prefix, int readMilliseconds, int writeMilliseconds)
        : m_socket(socket)
        , m_prefix(std::move(prefix))
        , m_readMilliseconds(readMilliseconds)
        , m_writeMilliseconds(writeMilliseconds)
    {
    }

    bool is_readable() const override
    {
        // Unread prefix bytes answer without a poll: when the whole request came with the head,
        // the socket may stay silent, and waiting on it would end in a timeout.
        return m_taken < m_prefix.size() || waitFor(m_socket, POLLIN, m_readMilliseconds);
    }
    bool is_writable() const override { return waitFor(m_socket, POLLOUT, m_writeMilliseconds); }

    ssize_t read(char* data, size_t size) override
    {
        // A read never mixes the two sources: with 300 prefix bytes left and room for 4096 it
        // returns 300, and the next call goes to the socket.
        if (m_taken < m_prefix.size()) {
            const std::size_t count = std::min(size, m_prefix.size() - m_taken);
            std::copy_n(m_prefix.data() + m_taken, count, data);
            m_taken += count;
            return static_cast<ssize_t>(count);
        }
        // A timeout is reported as -1, which keeps it apart from the 0 that recv gives when the
        // peer has finished sending.
        if (!is_readable())
            return -1;
        ssize_t got = 0;
        do {
            got = ::recv(m_socket, data, size, 0);
        } while (got < 0 && errno == EINTR);
        return got;
    }
    ssize_t write(const char* data, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t sent = 0;
        do {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; the default
            // SIGPIPE would end the whole server. The count returned may be less than size.
            sent = ::send(m_socket, data, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(true, m_socket, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(false, m_socket, ip, port); }
    socket_t socket() const override { return m_socket; }

private:
    int m_socket;
    std::string m_prefix;
    // Prefix bytes already handed out; never more than the prefix holds.
    std::size_t m_taken = 0;
    int m_readMilliseconds;
    int m_writeMilliseconds;
};

// Any status other than 414 gets the 400 phrase, so a new refusal status needs its own case here.
const char* reasonPhrase(int status)
{
    return status == 414 ? "URI Too Long" : "Bad Request";
}

void closeSocket(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

} // namespace

BoundedHttpServer::BoundedHttpServer(RequestHeadLimits limits, RefusalListener onRefused)
    : m_limits(limits)
    , m_onRefused(std::move(onRefused))
{
}

// Owns the socket from here on. The result is the library's own for a processed request, and false
// for a timeout, a lost peer or a refusal.
bool BoundedHttpServer::process_and_close_socket(socket_t socket)
{
    const int readMilliseconds = millisecondsOf(read_timeout_sec_, read_timeout_usec_);
    RequestHeadScanner head(m_limits);
    char buffer[4096];
    while (head.state() == RequestHeadScanner::State::Reading) {
        // A peer that stops sending, or one the slow-peer guard cut off, is closed without an answer.
        if (!waitFor(socket, POLLIN, readMilliseconds)) {
            closeSocket(socket);
            return false;
        }
        ssize_t got = 0;
        do {
            got = ::recv(socket, buffer, sizeof buffer, 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            closeSocket(socket);
            return false;
        }
        // One recv may reach past the end of the head into the body; nothing is pushed back, which
        // is why the stream below starts from the scanner's bytes.
        head.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    if (head.state() == RequestHeadScanner::State::Refused) {
        // The listener is optional, and it runs before the answer is sent, so a slow one delays
        // the refusal.
        if (m_onRefused)
            m_onRefused(head.refusal(), head.requestLineStart(256));
        answerRefusal(socket, head.refusal());
        closeSocket(socket);
        return false;
    }
    PrefixedSocketStream stream(
        socket, head.bytes(), readMilliseconds, millisecondsOf(write_timeout_sec_, write_timeout_usec_));
    bool closed = false;
    // The true asks the library to treat this as the connection's last request; what it reports in
    // closed is not needed, as the socket is closed next either way.
    const bool answered = process_request(stream, true, closed, nullptr);
    closeSocket(socket);
    return answered;
}

void BoundedHttpServer::answerRefusal(socket_t socket, const HeadRefusal& refusal)
{
    // The newline is part of the body before its size is taken, so Content-Length counts it: a
    // reason of 12 bytes is announced as 13.
    const std::string body = refusal.reason + "\n";
    const std::string answer = "HTTP/1.1 " + std::to_string(refusal.status) + " " + reasonPhrase(refusal.status)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    const int writeMilliseconds = millisecondsOf(write_timeout_sec_, write_timeout_usec_);
    // send may take only part of the answer: if 150 of 200 bytes go out, the next round starts at
    // byte 150. An interrupted send adds nothing and is tried again.
    for (std::size_t sent = 0; sent < answer.size();) {
        if (!waitFor(socket, POLLOUT, writeMilliseconds))
            return;
        const ssize_t wrote = ::send(socket, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0 && errno != EINTR)
            return;
        sent += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
    }
    // The rest of what the peer sent is read and dropped, within a bound of bytes and time.
    ::shutdown(socket, SHUT_WR);
    char buffer[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMilliseconds);
    // Stops at 65536 bytes, sixteen full buffers, or at the deadline. The clock is checked between
    // waits, so a wait begun just before the deadline can still run its own 200 ms.
    for (std::size_t drained = 0; drained < kDrainBytes && std::chrono::steady_clock::now() < until;) {
        if (!waitFor(socket, POLLIN, kDrainMilliseconds))
            return;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            return;
        drained += static_cast<std::size_t>(got);
    }
}

} // namespace tessaly::devserver
