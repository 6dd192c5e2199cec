#include "HttpFront.h"
#include "SocketPort.h"
#include "foundation/ListeningSocket.h"
#include "foundation/UrlEncoding.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace tessaly::devserver {

namespace {

// Bytes of a refused request still read (and dropped) after its answer, so that closing with
// unread bytes does not reset the connection before the peer has read the answer.
constexpr std::size_t kDrainBytes = std::size_t { 64 } << 10;
constexpr std::chrono::milliseconds kDrainTime { 200 };
// libmicrohttpd's event threads: they only move bytes; the routes run on the workers.
constexpr unsigned kEventThreads = 2;
// What libmicrohttpd may hold for one connection: the largest head the scanner lets through,
// the read buffer for the body's pieces, and the answer's head.
constexpr std::size_t kConnectionMemory = std::size_t { 96 } << 10;
constexpr int kStreamBlock = 64 << 10;
// How often the head reader looks over the table: kept connections overdue, places for those
// waiting.
constexpr std::chrono::milliseconds kTableRound { 20 };
// How long a newcomer waits for a place given up in a whole table to be let go.
constexpr std::chrono::milliseconds kPlaceWait { 250 };

const char* reasonPhrase(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 414: return "URI Too Long";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// The framing a whole head asks for: one Transfer-Encoding of exactly "chunked" or none (anything
// else the server cannot read, so it is answered 501 rather than left unanswered), and a Host
// with HTTP/1.1.
std::optional<HeadRefusal> framingRefusal(
    std::string_view version, const std::vector<std::string_view>& transferEncodings, bool hasHost)
{
    if (transferEncodings.size() > 1)
        return HeadRefusal { 501, "only one Transfer-Encoding header is served" };
    if (transferEncodings.size() == 1) {
        std::string_view coding = transferEncodings.front();
        while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t'))
            coding.remove_prefix(1);
        while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t'))
            coding.remove_suffix(1);
        constexpr std::string_view chunked = "chunked";
        if (coding.size() != chunked.size()
            || !std::equal(coding.begin(), coding.end(), chunked.begin(),
                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return HeadRefusal { 501,
                "the transfer coding \"" + std::string(coding.substr(0, 64)) + "\" is not served" };
    }
    if (version == "HTTP/1.1" && !hasHost)
        return HeadRefusal { 400, "an HTTP/1.1 request names its Host" };
    return std::nullopt;
}

// Reads and drops what already came on a connection about to close (nothing more is waited
// for), so the close does not reset the answer before the peer reads it.
void dropWhatCame(int fd)
{
    char buffer[4096];
    std::size_t dropped = 0;
    while (dropped < kDrainBytes) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            break;
        dropped += static_cast<std::size_t>(got);
    }
}

void closeSocket(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

std::string decodedQueryPart(std::string text)
{
    std::replace(text.begin(), text.end(), '+', ' ');
    auto decoded = UrlEncoding::unescape(text);
    return decoded ? *decoded : text;
}

std::size_t descriptorShare()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 4096;
    return std::max<std::size_t>(16, static_cast<std::size_t>(limit.rlim_cur) / 4);
}

bool isDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 18
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t numberOf(std::string_view digits)
{
    std::uint64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool CaseLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string HttpRequest::header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::parameter(const std::string& name) const
{
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : found->second;
}

bool HttpRequest::isMultipartForm() const
{
    const std::string type = header("Content-Type").substr(0, 19);
    return !CaseLess {}(type, "multipart/form-data") && !CaseLess {}("multipart/form-data", type);
}

void HttpResponse::setContent(std::string content, std::string type)
{
    body = std::move(content);
    contentType = std::move(type);
}

void HttpResponse::setHeader(const std::string& name, const std::string& value)
{
    headers.erase(name);
    headers.emplace(name, value);
}

std::optional<ByteRange> byteRangeOf(std::string_view value, std::uint64_t size, std::optional<HeadRefusal>& refusal)
{
    refusal.reset();
    const auto refuse = [&](std::string reason) -> std::optional<ByteRange> {
        refusal = HeadRefusal { 416, std::move(reason) };
        return std::nullopt;
    };
    // Checked before anything looks inside: a long value is refused whatever it holds.
    if (value.size() > kMaxRangeBytes)
        return refuse("the Range header is longer than " + std::to_string(kMaxRangeBytes) + " bytes");
    value = trimmed(value);
    constexpr std::string_view unit = "bytes=";
    if (value.size() < unit.size() || !std::equal(unit.begin(), unit.end(), value.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        return std::nullopt; // another unit: answered whole
    const std::string_view asked = trimmed(value.substr(unit.size()));
    if (asked.find(',') != std::string_view::npos)
        return refuse("only one range is served");
    const std::size_t dash = asked.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view from = trimmed(asked.substr(0, dash));
    const std::string_view to = trimmed(asked.substr(dash + 1));
    if (from.empty()) {
        if (!isDigits(to))
            return std::nullopt;
        const std::uint64_t last = numberOf(to);
        if (last == 0 || size == 0)
            return refuse("the range asks for no byte of the body");
        const std::uint64_t count = std::min(last, size);
        return ByteRange { size - count, count };
    }
    if (!isDigits(from) || (!to.empty() && !isDigits(to)))
        return std::nullopt;
    const std::uint64_t first = numberOf(from);
    if (first >= size)
        return refuse("the range starts past the body's " + std::to_string(size) + " bytes");
    const std::uint64_t end = to.empty() ? size - 1 : std::min(numberOf(to), size - 1);
    if (end < first)
        return std::nullopt; // not a valid range: answered whole
    return ByteRange { first, end - first + 1 };
}

// One request on its way through libmicrohttpd.
struct HttpFront::Exchange {
    enum class Phase { Head, Body, Working, Answered };
    std::string uri;
    Phase phase = Phase::Head;
    const Route* route = nullptr;
    HttpRequest request;
    HttpResponse response;
    std::chrono::steady_clock::time_point deadline;
    std::optional<std::chrono::steady_clock::time_point> arrived;
    std::size_t dropped = 0;
    bool answeredOnTheSocket = false;
    bool close = false; // the answer ends the connection
    int fd = -1;
};

// A connection whose head is still arriving. The head stays in the socket (only peeked at), so
// libmicrohttpd reads it as sent once it is whole.
struct HttpFront::Pending {
    int fd = -1;
    sockaddr_storage address {};
    socklen_t addressLength = 0;
    std::uint64_t order = 0;
    RequestHeadScanner scanner;
    std::size_t fed = 0;
    bool whole = false; // the head, and its body if it has one, have arrived
    bool waiting = false; // whole head, for a place in libmicrohttpd's table
    std::chrono::steady_clock::time_point headWhole;
    bool draining = false;
    std::size_t drained = 0;
    std::size_t drainBytes = 0; // the connection is closed once this many bytes were read
    std::chrono::steady_clock::time_point drainUntil;
};

struct HttpFrontCallbacks {
    static MHD_Result access(void* self, MHD_Connection* connection, const char*, const char* method,
        const char* version, const char* uploadData, std::size_t* uploadSize, void** context)
    {
        auto* exchange = static_cast<HttpFront::Exchange*>(*context);
        if (!exchange) {
            exchange = new HttpFront::Exchange;
            *context = exchange;
        }
        return static_cast<HttpFront*>(self)->access(connection, *exchange, method, version, uploadData, uploadSize)
            ? MHD_YES
            : MHD_NO;
    }
    static void* uri(void*, const char* uri, MHD_Connection*)
    {
        auto* exchange = new HttpFront::Exchange;
        exchange->uri = uri ? uri : "";
        return exchange;
    }
    static void completed(void* self, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code)
    {
        delete static_cast<HttpFront::Exchange*>(*context);
        *context = nullptr;
        // Answered whole: a connection that stays open waits for its next request (a place to
        // give first when the table is full); any other end closes it.
        if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK)
            return;
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            static_cast<HttpFront*>(self)->setStage(info->connect_fd, HttpFront::Served::Stage::Kept);
    }
    static void connection(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code)
    {
        if (code != MHD_CONNECTION_NOTIFY_CLOSED)
            return;
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            static_cast<HttpFront*>(self)->connectionClosed(info->connect_fd);
    }
    static MHD_Result header(void* cls, MHD_ValueKind, const char* key, const char* value)
    {
        static_cast<HttpHeaders*>(cls)->emplace(key ? key : "", value ? value : "");
        return MHD_YES;
    }
    static MHD_Result headerLine(void* cls, MHD_ValueKind, const char* key, const char* value)
    {
        std::string& head = *static_cast<std::string*>(cls);
        head.append(key ? key : "").append(": ").append(value ? value : "").append("\r\n");
        return MHD_YES;
    }
    static ssize_t stream(void* cls, std::uint64_t offset, char* buffer, std::size_t capacity)
    {
        const long wrote = (*static_cast<HttpResponse::Stream*>(cls))(offset, buffer, capacity);
        if (wrote < 0)
            return MHD_CONTENT_READER_END_WITH_ERROR;
        if (wrote == 0)
            return MHD_CONTENT_READER_END_OF_STREAM;
        return wrote;
    }
    static void freeStream(void* cls) { delete static_cast<HttpResponse::Stream*>(cls); }
};

HttpFront::HttpFront(Settings settings, RefusalListener onRefused, HeadListener onHead)
    : m_settings(std::move(settings))
    , m_onRefused(std::move(onRefused))
    , m_onHead(std::move(onHead))
{
}

HttpFront::~HttpFront()
{
    stop();
}

std::chrono::steady_clock::time_point HttpFront::now() const
{
    return m_settings.clock ? m_settings.clock() : std::chrono::steady_clock::now();
}

void HttpFront::add(const char* method, std::string pattern, Handler handler)
{
    m_routes.push_back(Route { method, std::move(pattern), std::move(handler) });
}

void HttpFront::get(std::string pattern, Handler handler)
{
    add("GET", std::move(pattern), std::move(handler));
}

void HttpFront::post(std::string pattern, Handler handler)
{
    add("POST", std::move(pattern), std::move(handler));
}

void HttpFront::put(std::string pattern, Handler handler)
{
    add("PUT", std::move(pattern), std::move(handler));
}

void HttpFront::remove(std::string pattern, Handler handler)
{
    add("DELETE", std::move(pattern), std::move(handler));
}

bool HttpFront::Route::matches(std::string_view requestMethod, std::string_view path) const
{
    if (requestMethod != method)
        return false;
    const char last = pattern.empty() ? '\0' : pattern.back();
    if (last != '*' && last != '+')
        return path == pattern;
    const std::string_view prefix = std::string_view(pattern).substr(0, pattern.size() - 1);
    return path.substr(0, prefix.size()) == prefix && (last == '*' || path.size() > prefix.size());
}

const HttpFront::Route* HttpFront::find(std::string_view method, std::string_view path) const
{
    // A HEAD request is its GET's answer without the body (libmicrohttpd leaves the body out).
    if (method == "HEAD")
        method = "GET";
    for (const Route& route : m_routes)
        if (route.matches(method, path))
            return &route;
    return nullptr;
}

std::size_t HttpFront::crowdClosed() const
{
    return m_crowdClosed.load();
}

std::size_t HttpFront::servedConnections() const
{
    std::lock_guard lock(m_servedMutex);
    return m_served.size();
}

HttpFront::TableCounts HttpFront::table() const
{
    TableCounts counts;
    std::lock_guard lock(m_servedMutex);
    for (const auto& [fd, served] : m_served) {
        if (served.closing)
            ++counts.closing;
        else if (served.stage == Served::Stage::Head)
            ++counts.heads;
        else if (served.stage == Served::Stage::Body)
            ++counts.bodies;
        else if (served.stage == Served::Stage::Working)
            ++counts.working;
        else
            ++counts.kept;
    }
    return counts;
}

std::size_t HttpFront::tableClosed() const
{
    return m_tableClosed.load();
}

std::size_t HttpFront::tableRefused() const
{
    return m_tableRefused.load();
}

int HttpFront::listen(const std::string& host, int port)
{
    if (m_daemon)
        return -1;
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return -1;
    int yes = 1;
    // Not SO_REUSEPORT: a second server must not share a port in use.
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1
        || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, SOMAXCONN) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return -1;
    }
    sockaddr_storage bound {};
    socklen_t length = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = portOf(bound);
    widenListenBacklog(m_port);

    const std::size_t share = descriptorShare();
    m_pendingLimit = std::min(m_settings.pendingHeads, share);
    const auto connections
        = static_cast<unsigned>(std::max<std::size_t>(kEventThreads, std::min(m_settings.connections, share)));
    // Places made for newcomers are given up a moment later, once an event thread sees the
    // close: past `m_admitLimit` a place is made before a newcomer is handed over, and the
    // table's bound (`m_servedLimit`) leaves that moment's margin. libmicrohttpd counts a closed
    // connection a moment longer than the front does, so its own bound is a little higher.
    m_servedLimit = connections;
    m_admitLimit = connections - std::max<std::size_t>(1, connections / 16);
    const auto libraryLimit = static_cast<unsigned>(connections + std::max<std::size_t>(8, connections / 16));
    // Every peer of this server is on the loopback, one address: the limit per address is the
    // server's whole, or a crowd would keep the game out with the rest.
    m_daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_NO_LISTEN_SOCKET | MHD_ALLOW_SUSPEND_RESUME, 0,
        nullptr, nullptr, &HttpFrontCallbacks::access, this, MHD_OPTION_THREAD_POOL_SIZE, kEventThreads,
        MHD_OPTION_CONNECTION_LIMIT, libraryLimit, MHD_OPTION_PER_IP_CONNECTION_LIMIT, libraryLimit,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(std::max<long long>(1, m_settings.ioTimeout.count())),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_URI_LOG_CALLBACK, &HttpFrontCallbacks::uri,
        this, MHD_OPTION_NOTIFY_COMPLETED, &HttpFrontCallbacks::completed, this, MHD_OPTION_NOTIFY_CONNECTION,
        &HttpFrontCallbacks::connection, this, MHD_OPTION_END);
    if (!m_daemon) {
        ::close(m_listener);
        m_listener = -1;
        return -1;
    }
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_poller = ::epoll_create1(EPOLL_CLOEXEC);
    m_stopping = false;
    for (std::size_t i = 0; i < m_settings.workers; ++i)
        m_workers.emplace_back([this] { workOn(); });
    m_headReader = std::thread([this] { readHeads(); });
    return m_port;
}

void HttpFront::stop()
{
    if (!m_daemon)
        return;
    if (m_headReader.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto wrote = ::write(m_wake, &one, sizeof one);
        m_headReader.join();
    }
    {
        std::lock_guard lock(m_jobsMutex);
        m_stopping = true;
    }
    m_jobsReady.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    ::close(m_wake);
    m_wake = -1;
    ::close(m_poller);
    m_poller = -1;
}

void HttpFront::readHeads()
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = m_listener;
    ::epoll_ctl(m_poller, EPOLL_CTL_ADD, m_listener, &event);
    event.data.fd = m_wake;
    ::epoll_ctl(m_poller, EPOLL_CTL_ADD, m_wake, &event);
    epoll_event events[256];
    bool running = true;
    auto nextRound = std::chrono::steady_clock::time_point();
    while (running) {
        const int ready = ::epoll_wait(m_poller, events, 256, 50);
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake)
                running = false;
            else if (fd == m_listener)
                acceptAll();
            else if (auto found = m_pending.find(fd); found != m_pending.end())
                peekHead(*found->second, (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0);
        }
        // Refused connections are drained for a moment, then closed.
        const auto wall = std::chrono::steady_clock::now();
        // The table's rounds, a few times a tick however many peers wake the reader.
        if (wall >= nextRound) {
            nextRound = wall + kTableRound;
            closeIdleKept();
            placeWaiting();
        }
        std::vector<int> done;
        for (const auto& [fd, pending] : m_pending)
            if (pending->draining && wall >= pending->drainUntil)
                done.push_back(fd);
        for (int fd : done)
            closePending(fd);
    }
    for (const auto& [fd, pending] : m_pending)
        closeSocket(fd);
    m_pending.clear();
    m_pendingByAge.clear();
    ::close(m_listener);
    m_listener = -1;
}

void HttpFront::acceptAll()
{
    while (true) {
        auto pending = std::make_unique<Pending>();
        pending->addressLength = sizeof pending->address;
        pending->fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&pending->address), &pending->addressLength,
            SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (pending->fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors: the longest-waiting head gives its place.
            if ((errno == EMFILE || errno == ENFILE) && !m_pendingByAge.empty()) {
                closeOldestPending();
                continue;
            }
            return;
        }
        // A crowd of connections that send nothing costs the oldest of them their place, never a
        // newcomer, whose head arrives at once.
        if (m_pending.size() >= m_pendingLimit && !m_pendingByAge.empty()) {
            closeOldestPending();
            ++m_crowdClosed;
        }
        int yes = 1;
        ::setsockopt(pending->fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        pending->order = ++m_accepted;
        pending->scanner = RequestHeadScanner(m_settings.limits);
        const int fd = pending->fd;
        epoll_event event {};
        // Edge-triggered: the head stays in the socket, so only new bytes wake the reader.
        event.events = EPOLLIN | EPOLLET | EPOLLRDHUP;
        event.data.fd = fd;
        if (::epoll_ctl(m_poller, EPOLL_CTL_ADD, fd, &event) != 0) {
            closeSocket(fd);
            continue;
        }
        m_pendingByAge.emplace(pending->order, fd);
        Pending& added = *m_pending.emplace(fd, std::move(pending)).first->second;
        // Bytes that came with the connection raise no further edge.
        peekHead(added, false);
    }
}

void HttpFront::closePending(int fd)
{
    const auto found = m_pending.find(fd);
    if (found == m_pending.end())
        return;
    if (found->second->waiting)
        --m_waiting;
    ::epoll_ctl(m_poller, EPOLL_CTL_DEL, fd, nullptr);
    m_pendingByAge.erase(found->second->order);
    m_pending.erase(found);
    closeSocket(fd);
}

void HttpFront::closeOldestPending()
{
    closePending(m_pendingByAge.begin()->second);
}

void HttpFront::peekHead(Pending& pending, bool hangUp)
{
    const int fd = pending.fd;
    char buffer[4096];
    if (pending.draining) {
        while (true) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got > 0 && (pending.drained += static_cast<std::size_t>(got)) < pending.drainBytes)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            return closePending(fd);
        }
    }
    std::string& peeked = m_peekBuffer;
    peeked.resize(m_settings.limits.headBytes + 16);
    ssize_t got = 0;
    do {
        got = ::recv(fd, peeked.data(), peeked.size(), MSG_PEEK);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN)
        return;
    // Gone (or cut by the slow-peer guard) before its head was whole: closed without an answer.
    // A wake without new bytes is no end by itself.
    if (got <= 0 || (static_cast<std::size_t>(got) <= pending.fed && hangUp))
        return closePending(fd);
    if (static_cast<std::size_t>(got) <= pending.fed)
        return;
    const std::string_view fresh(peeked.data() + pending.fed, static_cast<std::size_t>(got) - pending.fed);
    pending.fed = static_cast<std::size_t>(got);
    const auto state = pending.scanner.feed(fresh);
    if (state == RequestHeadScanner::State::Reading)
        return;
    if (state == RequestHeadScanner::State::Complete && answerFromHead(pending))
        return;
    if (state == RequestHeadScanner::State::Complete)
        return handOver(pending);
    refuseHead(pending, pending.scanner.refusal());
}

void HttpFront::handOver(Pending& pending)
{
    const int fd = pending.fd;
    if (!pending.waiting)
        pending.headWhole = now();
    enum class Place { Given, Wait, Refused };
    Place place = Place::Given;
    {
        std::unique_lock lock(m_servedMutex);
        // A descriptor this thread holds open is no served connection any more: libmicrohttpd
        // closed it without a word (as it does when it fails to take one).
        if (const auto stale = m_served.find(fd); stale != m_served.end()) {
            m_closing -= stale->second.closing ? 1 : 0;
            m_served.erase(stale);
        }
        // Near the bound, a request that came whole (the game's: a head, and a small body with
        // it) takes the place of the oldest idle or slow connection. One whose body is still to
        // come would only hold a place: it waits, unread, for one to free (a crowd of slow bodies
        // would otherwise take each other's places, or be refused and reconnect, as fast as it
        // can). With no place to take (every request being worked on) a whole request takes the
        // margin kept for closes under way while one is left, and is refused past it.
        if (m_served.size() - m_closing >= m_admitLimit) {
            if (!pending.whole)
                place = Place::Wait;
            else if (makeRoom() && m_served.size() >= m_servedLimit) {
                // The table is whole: the place is free once an event thread has closed the one
                // given up, a moment from now.
                m_servedChanged.wait_for(lock, kPlaceWait, [this] { return m_served.size() < m_servedLimit; });
            }
        }
        if (place == Place::Given && m_served.size() >= m_servedLimit)
            place = pending.whole ? Place::Refused : Place::Wait;
        if (place == Place::Given)
            m_served[fd] = Served { Served::Stage::Head, ++m_servedOrder, {}, false };
    }
    if (place == Place::Wait) {
        if (!pending.waiting)
            ++m_waiting;
        pending.waiting = true;
        return;
    }
    if (pending.waiting)
        --m_waiting;
    pending.waiting = false;
    if (place == Place::Refused) {
        ++m_tableRefused;
        refuseHead(pending, HeadRefusal { 503, "every connection the server takes is in use" });
        return;
    }
    ::epoll_ctl(m_poller, EPOLL_CTL_DEL, fd, nullptr);
    m_pendingByAge.erase(pending.order);
    // What is needed of the pending connection, read before erasing it takes `pending` with it.
    const sockaddr_storage address = pending.address;
    const socklen_t length = pending.addressLength;
    const auto headWhole = pending.headWhole;
    m_pending.erase(fd);
    {
        std::lock_guard lock(m_arrivalsMutex);
        m_arrivals[portOf(address)] = headWhole;
    }
    if (m_onHead)
        m_onHead(portOf(address));
    // libmicrohttpd closes the socket itself when it cannot take it.
    if (MHD_add_connection(m_daemon, fd, reinterpret_cast<const sockaddr*>(&address), length) != MHD_YES)
        connectionClosed(fd);
}

void HttpFront::placeWaiting()
{
    if (m_waiting == 0)
        return;
    bool room = false;
    {
        std::lock_guard lock(m_servedMutex);
        room = m_served.size() - m_closing < m_admitLimit && m_served.size() < m_servedLimit;
    }
    // The longest waiting first; one waiting past the time a body may take is refused.
    const auto overdue = now() - m_settings.ioTimeout;
    std::vector<int> waiting;
    for (const auto& [order, fd] : m_pendingByAge)
        if (m_pending.at(fd)->waiting)
            waiting.push_back(fd);
    for (int fd : waiting) {
        const auto found = m_pending.find(fd);
        if (found == m_pending.end())
            continue;
        Pending& pending = *found->second;
        if (pending.headWhole <= overdue) {
            --m_waiting;
            pending.waiting = false;
            ++m_tableRefused;
            refuseHead(pending, HeadRefusal { 503, "every connection the server takes is in use" });
        } else if (room) {
            handOver(pending);
            // Still waiting: the table is full again.
            if (const auto still = m_pending.find(fd); still != m_pending.end() && still->second->waiting)
                room = false;
        }
    }
}

bool HttpFront::makeRoom()
{
    // Kept connections waiting for a next request go first, the longest idle first; then bodies
    // still arriving, the oldest first. A request being worked on or answered keeps its place.
    auto victim = m_served.end();
    for (auto it = m_served.begin(); it != m_served.end(); ++it) {
        const Served& served = it->second;
        if (served.closing || served.stage == Served::Stage::Head || served.stage == Served::Stage::Working)
            continue;
        if (victim == m_served.end()) {
            victim = it;
            continue;
        }
        const Served& best = victim->second;
        const bool kept = served.stage == Served::Stage::Kept;
        const bool bestKept = best.stage == Served::Stage::Kept;
        if ((kept && !bestKept) || (kept == bestKept && served.order < best.order))
            victim = it;
    }
    if (victim == m_served.end())
        return false;
    const int fd = victim->first;
    if (victim->second.stage == Served::Stage::Body) {
        // Nothing was sent on it but perhaps a whole "100 Continue": the peer learns why.
        static const std::string body = "{\"error\":\"the server needs this connection's place for another\"}";
        static const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                                          "Content-Length: "
            + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    closeLocked(victim);
    ++m_tableClosed;
    return true;
}

void HttpFront::closeLocked(std::map<int, Served>::iterator connection)
{
    // libmicrohttpd's event thread reads the end and closes the connection.
    ::shutdown(connection->first, SHUT_RDWR);
    connection->second.closing = true;
    ++m_closing;
}

void HttpFront::setStage(int fd, Served::Stage stage)
{
    std::lock_guard lock(m_servedMutex);
    const auto found = m_served.find(fd);
    if (found == m_served.end() || found->second.closing)
        return;
    if (found->second.stage != stage && (stage == Served::Stage::Body || stage == Served::Stage::Kept))
        found->second.order = ++m_servedOrder;
    if (stage == Served::Stage::Kept)
        found->second.since = now();
    found->second.stage = stage;
}

bool HttpFront::followsAnAnswer(int fd)
{
    std::lock_guard lock(m_servedMutex);
    const auto found = m_served.find(fd);
    if (found == m_served.end())
        return false;
    const bool kept = found->second.stage == Served::Stage::Kept;
    found->second.stage = Served::Stage::Head;
    return kept;
}

void HttpFront::closeIdleKept()
{
    const bool keep = !m_settings.mayKeep || m_settings.mayKeep();
    const auto overdue = now() - m_settings.ioTimeout;
    std::lock_guard lock(m_servedMutex);
    for (auto it = m_served.begin(); it != m_served.end(); ++it)
        if (!it->second.closing && it->second.stage == Served::Stage::Kept && (!keep || it->second.since <= overdue))
            closeLocked(it);
}

void HttpFront::closeKeptConnections()
{
    std::lock_guard lock(m_servedMutex);
    for (auto it = m_served.begin(); it != m_served.end(); ++it)
        if (!it->second.closing && it->second.stage == Served::Stage::Kept)
            closeLocked(it);
}

void HttpFront::connectionClosed(int fd)
{
    std::lock_guard lock(m_servedMutex);
    const auto found = m_served.find(fd);
    if (found == m_served.end())
        return;
    m_closing -= found->second.closing ? 1 : 0;
    m_served.erase(found);
    m_servedChanged.notify_all();
}

std::optional<HeadRefusal> HttpFront::judgeFollowingHead(
    MHD_Connection* connection, const Exchange& exchange, std::string_view version) const
{
    // libmicrohttpd has parsed it: its request line and header lines are laid out again as
    // received (the target as sent) and judged line by line, then its framing.
    std::string head = exchange.request.method + " " + exchange.uri + " " + std::string(version) + "\r\n";
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &HttpFrontCallbacks::headerLine, &head);
    head += "\r\n";
    RequestHeadScanner scanner(m_settings.limits);
    if (scanner.feed(head) == RequestHeadScanner::State::Refused)
        return scanner.refusal();
    std::vector<std::string_view> codings;
    const auto [first, last] = exchange.request.headers.equal_range("Transfer-Encoding");
    for (auto it = first; it != last; ++it)
        codings.push_back(it->second);
    return framingRefusal(version, codings, exchange.request.headers.count("Host") != 0);
}

void HttpFront::refuseHead(Pending& pending, const HeadRefusal& refusal)
{
    const int fd = pending.fd;
    if (m_onRefused)
        m_onRefused(refusal, pending.scanner.requestLineStart(256));
    const std::string body = refusal.reason + "\n";
    const std::string answer = "HTTP/1.1 " + std::to_string(refusal.status) + " " + reasonPhrase(refusal.status)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    // A fresh connection's send buffer takes the few hundred bytes at once.
    if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(answer.size()))
        return closePending(fd);
    ::shutdown(fd, SHUT_WR);
    // The rest of what the peer sent is read and dropped, within a bound of bytes and time.
    pending.draining = true;
    pending.drainBytes = kDrainBytes;
    pending.drainUntil = std::chrono::steady_clock::now() + kDrainTime;
    peekHead(pending, false);
}

bool HttpFront::answerFromHead(Pending& pending)
{
    const std::string& bytes = pending.scanner.bytes();
    const std::size_t headLength = bytes.find("\r\n\r\n") + 4;
    const std::string_view head(bytes.data(), headLength);
    const std::string_view requestLine = head.substr(0, head.find("\r\n"));
    const std::size_t firstSpace = requestLine.find(' ');
    const std::string method(requestLine.substr(0, firstSpace));
    const std::string_view target = requestLine.substr(firstSpace + 1, requestLine.rfind(' ') - firstSpace - 1);
    const std::string rawPath(target.substr(0, target.find('?')));
    const auto path = UrlEncoding::unescape(rawPath);
    const Route* route = find(method, path ? *path : rawPath);

    // The first value of a header, as libmicrohttpd would hand it to the routes.
    const auto field = [&](std::string_view name) -> std::optional<std::string_view> {
        for (std::size_t at = requestLine.size() + 2; at < headLength - 2;) {
            const std::size_t end = head.find("\r\n", at);
            const std::string_view line = head.substr(at, end - at);
            at = end + 2;
            const std::size_t colon = line.find(':');
            if (colon == name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return trimmed(line.substr(colon + 1));
        }
        return std::nullopt;
    };
    std::vector<std::string_view> codings;
    for (std::size_t at = requestLine.size() + 2; at < headLength - 2;) {
        const std::size_t end = head.find("\r\n", at);
        const std::string_view line = head.substr(at, end - at);
        at = end + 2;
        constexpr std::string_view name = "transfer-encoding";
        if (line.find(':') == name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            codings.push_back(line.substr(name.size() + 1));
    }
    // Every request is answered: a coding this server cannot read 501, an HTTP/1.1 head without
    // a Host 400; the connection then closes.
    if (const auto refusal
        = framingRefusal(requestLine.substr(requestLine.rfind(' ') + 1), codings, field("Host").has_value())) {
        refuseHead(pending, *refusal);
        return true;
    }
    const auto length = field("Content-Length");
    const bool chunked = !codings.empty();
    const bool announcesBody = (length && !length->empty() && *length != "0") || chunked;
    const bool takesBody = method == "POST" || method == "PUT";
    const bool catchAll = route && !route->pattern.empty() && route->pattern.back() == '*';
    // A length that is no number is libmicrohttpd's to refuse.
    if (length && !length->empty()
        && !std::all_of(length->begin(), length->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;

    // What libmicrohttpd and the routes would answer anyway, without a worker or a parse: a
    // request no route takes, and a body on a method that takes none sent to a route of its own.
    // The rest goes on to libmicrohttpd.
    int status = 0;
    std::string reason;
    if (!route) {
        status = 404;
        reason = "not found";
    } else if (!takesBody && announcesBody && !catchAll) {
        status = 400;
        reason = "a " + method + " request takes no body";
    } else {
        // Whether its body (if any) came with the head: such a request is answered at once.
        std::uint64_t announced = 0;
        if (length && !chunked)
            std::from_chars(length->data(), length->data() + length->size(), announced);
        pending.whole = !announcesBody || (!chunked && announced <= bytes.size() - headLength);
        return false;
    }
    const std::string body = "{\"error\":\"" + reason + "\"}";
    const char* phrase = MHD_get_reason_phrase_for(static_cast<unsigned>(status));
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + (phrase ? phrase : "Error")
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n";
    if (method != "HEAD")
        answer += body;
    const int fd = pending.fd;
    if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(answer.size())) {
        closePending(fd);
        return true;
    }
    pending.draining = true;
    if (!announcesBody) {
        ::shutdown(fd, SHUT_WR);
        pending.drainBytes = kDrainBytes;
        pending.drainUntil = std::chrono::steady_clock::now() + kDrainTime;
    } else {
        // The announced body is read and dropped, within the bounds of any body, before the
        // connection closes: a peer that drips one has its answer and keeps its connection until
        // then, rather than opening a new one for each refusal.
        std::uint64_t announced = m_settings.maxBodyBytes;
        if (length && !chunked)
            std::from_chars(length->data(), length->data() + length->size(), announced);
        pending.drainBytes
            = headLength + static_cast<std::size_t>(std::min<std::uint64_t>(announced, m_settings.maxBodyBytes));
        pending.drainUntil = std::chrono::steady_clock::now() + m_settings.ioTimeout;
    }
    peekHead(pending, false);
    return true;
}

void HttpFront::workOn()
{
    while (true) {
        std::pair<MHD_Connection*, Exchange*> job;
        {
            std::unique_lock lock(m_jobsMutex);
            m_jobsReady.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        auto& [connection, exchange] = job;
        try {
            exchange->route->handler(exchange->request, exchange->response);
        } catch (const std::exception& error) {
            exchange->response = HttpResponse {};
            exchange->response.status = 500;
            exchange->response.setContent(
                std::string("the request failed: ") + error.what() + "\n", "text/plain; charset=utf-8");
        }
        // The exchange belongs to libmicrohttpd again from here on.
        MHD_resume_connection(connection);
    }
}

bool HttpFront::access(MHD_Connection* connection, Exchange& exchange, const char* method, const char* version,
    const char* uploadData, std::size_t* uploadSize)
{
    switch (exchange.phase) {
    case Exchange::Phase::Head: {
        HttpRequest& request = exchange.request;
        request.method = method ? method : "";
        request.target = exchange.uri;
        const std::size_t mark = request.target.find('?');
        const std::string rawPath = request.target.substr(0, mark);
        auto path = UrlEncoding::unescape(rawPath);
        request.path = path ? *path : rawPath;
        if (mark != std::string::npos) {
            std::string_view query = std::string_view(request.target).substr(mark + 1);
            while (!query.empty()) {
                const std::string_view piece = query.substr(0, query.find('&'));
                query.remove_prefix(std::min(query.size(), piece.size() + 1));
                if (piece.empty())
                    continue;
                const std::size_t equals = piece.find('=');
                request.parameters.emplace(decodedQueryPart(std::string(piece.substr(0, equals))),
                    equals == std::string_view::npos ? std::string()
                                                     : decodedQueryPart(std::string(piece.substr(equals + 1))));
            }
        }
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &HttpFrontCallbacks::header, &request.headers);
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            info && info->client_addr) {
            sockaddr_storage address {};
            std::memcpy(&address, info->client_addr,
                info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
            request.remotePort = portOf(address);
        }
        request.localPort = m_port;
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            exchange.fd = info->connect_fd;
        // A kept connection's next request never passed the head reader: it is judged here alike,
        // and a refusal ends the connection.
        if (followsAnAnswer(exchange.fd)) {
            if (const auto refusal = judgeFollowingHead(connection, exchange, version ? version : "")) {
                if (m_onRefused)
                    m_onRefused(*refusal, std::string_view(request.method + " " + exchange.uri).substr(0, 256));
                exchange.close = true;
                return answerNow(connection, exchange, refusal->status, refusal->reason);
            }
        }

        {
            std::lock_guard lock(m_arrivalsMutex);
            if (const auto found = m_arrivals.find(request.remotePort); found != m_arrivals.end()) {
                exchange.arrived = found->second;
                m_arrivals.erase(found);
            }
        }
        exchange.route = find(request.method, request.path);
        if (!exchange.route)
            return answerNow(connection, exchange, 404, "not found");
        const bool takesBody = request.method == "POST" || request.method == "PUT";
        const std::string length = request.header("Content-Length");
        const bool announcesBody
            = (!length.empty() && length != "0") || request.headers.count("Transfer-Encoding") != 0;
        const std::string& pattern = exchange.route->pattern;
        if (!takesBody) {
            // The body of a method that takes none is never read; a route of its own refuses it,
            // a catch-all answers as it would without it.
            if (announcesBody && pattern != "*" && pattern.back() != '*')
                return answerNow(connection, exchange, 400, "a " + request.method + " request takes no body");
            if (announcesBody)
                return dispatch(connection, exchange);
            // Worked on at libmicrohttpd's last call for the request: an answer queued at its
            // first call counts as given before the request was read, and ends the connection.
            exchange.deadline = exchange.arrived.value_or(now()) + m_settings.ioTimeout;
            exchange.phase = Exchange::Phase::Body;
            return true;
        }
        if (request.isMultipartForm())
            return answerNow(connection, exchange, 415, "multipart bodies are not taken");
        std::uint64_t announced = 0;
        const auto parsed = std::from_chars(length.data(), length.data() + length.size(), announced);
        if (!length.empty()
            && (parsed.ec == std::errc::result_out_of_range
                || (parsed.ec == std::errc() && announced > m_settings.maxBodyBytes)))
            return answerNow(connection, exchange, 413,
                "the body is larger than " + std::to_string(m_settings.maxBodyBytes) + " bytes");
        // The body's time counts from its head's arrival, not from when an event thread got to it.
        exchange.deadline = exchange.arrived.value_or(now()) + m_settings.ioTimeout;
        exchange.phase = Exchange::Phase::Body;
        setStage(exchange.fd, Served::Stage::Body);
        return true;
    }
    case Exchange::Phase::Body:
        if (*uploadSize == 0) {
            return dispatch(connection, exchange);
        }
        // However slowly the body comes, it is whole within the deadline or refused; what came
        // with the refusal is taken (and dropped) so the answer goes out before the close.
        if (now() > exchange.deadline) {
            *uploadSize = 0;
            return refuseBody(connection, exchange, 408,
                "the body took longer than " + std::to_string(m_settings.ioTimeout.count()) + " s");
        }
        if (*uploadSize > m_settings.maxBodyBytes - std::min(m_settings.maxBodyBytes, exchange.request.body.size())) {
            *uploadSize = 0;
            return refuseBody(connection, exchange, 413,
                "the body is larger than " + std::to_string(m_settings.maxBodyBytes) + " bytes");
        }
        exchange.request.body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return true;
    case Exchange::Phase::Working:
        exchange.phase = Exchange::Phase::Answered;
        if (exchange.response.dropConnection)
            return false;
        return queue(connection, exchange);
    case Exchange::Phase::Answered:
        // What comes after an early answer is dropped, within a bound; the peer has its answer.
        if (*uploadSize == 0)
            return !exchange.answeredOnTheSocket; // the body ended: the connection closes
        exchange.dropped += *uploadSize;
        *uploadSize = 0;
        return exchange.dropped < kDrainBytes;
    }
    return false;
}

bool HttpFront::refuseBody(MHD_Connection* connection, Exchange& exchange, int status, const std::string& reason)
{
    // libmicrohttpd takes an answer before the body or once it is whole, not in between: the
    // refusal is written on the connection as it stands (nothing else was sent on it but perhaps
    // a whole "100 Continue"), what already came is dropped and the connection closes at once: a
    // peer that goes on dripping holds no place in the table after its answer.
    exchange.phase = Exchange::Phase::Answered;
    exchange.answeredOnTheSocket = true;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info)
        return false;
    const std::string body = "{\"error\":\"" + reason + "\"}";
    const char* phrase = MHD_get_reason_phrase_for(static_cast<unsigned>(status));
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + (phrase ? phrase : "Error")
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    if (::send(info->connect_fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
        == static_cast<ssize_t>(answer.size())) {
        ::shutdown(info->connect_fd, SHUT_WR);
        dropWhatCame(info->connect_fd);
    }
    return false;
}

bool HttpFront::answerNow(MHD_Connection* connection, Exchange& exchange, int status, const std::string& reason)
{
    exchange.phase = Exchange::Phase::Answered;
    setStage(exchange.fd, Served::Stage::Working);
    exchange.response = HttpResponse {};
    exchange.response.status = status;
    exchange.response.setContent("{\"error\":\"" + reason + "\"}", "application/json");
    return queue(connection, exchange);
}

bool HttpFront::dispatch(MHD_Connection* connection, Exchange& exchange)
{
    {
        std::lock_guard lock(m_jobsMutex);
        // No worker takes it any more.
        if (m_stopping)
            return answerNow(connection, exchange, 503, "the server is stopping");
        exchange.phase = Exchange::Phase::Working;
        setStage(exchange.fd, Served::Stage::Working);
        MHD_suspend_connection(connection);
        m_jobs.emplace_back(connection, &exchange);
    }
    m_jobsReady.notify_one();
    return true;
}

bool HttpFront::queue(MHD_Connection* connection, Exchange& exchange)
{
    HttpResponse& answer = exchange.response;
    const HttpRequest& request = exchange.request;
    int status = answer.status;
    MHD_Response* response = nullptr;
    std::string contentRange;
    if (answer.stream) {
        auto* stream = new HttpResponse::Stream(std::move(answer.stream));
        response = MHD_create_response_from_callback(answer.streamLength.value_or(MHD_SIZE_UNKNOWN), kStreamBlock,
            &HttpFrontCallbacks::stream, stream, &HttpFrontCallbacks::freeStream);
    } else {
        std::string_view body = answer.body;
        // A whole answer may be asked for in part: one range, checked before it is served.
        const std::string range = request.header("Range");
        if (status == 200 && (request.method == "GET" || request.method == "HEAD") && request.headers.count("Range")) {
            std::optional<HeadRefusal> refusal;
            const auto part = byteRangeOf(range, body.size(), refusal);
            if (refusal) {
                status = 416;
                contentRange = "bytes */" + std::to_string(body.size());
                answer.contentType = "text/plain; charset=utf-8";
                answer.body = refusal->reason + "\n";
                body = answer.body;
            } else if (part) {
                status = 206;
                contentRange = "bytes " + std::to_string(part->first) + "-"
                    + std::to_string(part->first + part->count - 1) + "/" + std::to_string(body.size());
                body = body.substr(part->first, part->count);
            }
        }
        response = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    }
    if (!response)
        return false;
    if (!answer.contentType.empty())
        MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    if (!contentRange.empty())
        MHD_add_response_header(response, "Content-Range", contentRange.c_str());
    for (const auto& [name, value] : answer.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    // The connection waits for the client's next request unless the client asked otherwise (then
    // libmicrohttpd closes it, as it does when a body went unread) or the server may not keep
    // it: a client (libcurl) silently resends a request whose reused connection died without an
    // answer, which would hide a dropped connection the server was told to fake.
    if (exchange.close || (m_settings.mayKeep && !m_settings.mayKeep()))
        MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

} // namespace tessaly::devserver
