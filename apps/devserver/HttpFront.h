#pragma once

#include "RequestHead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace tessaly::devserver {

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HttpHeaders = std::multimap<std::string, std::string, CaseLess>;

// One request as a route sees it: its head as sent (the path %-decoded, the query's parameters
// decoded) and its whole body.
struct HttpRequest {
    std::string method;
    std::string target; // as sent: the path and the query
    std::string path;
    HttpHeaders headers;
    std::multimap<std::string, std::string> parameters;
    std::string body;
    int remotePort = -1;
    int localPort = -1;

    std::string header(const std::string& name) const;
    // The query's first value of `name`; empty when there is none.
    std::string parameter(const std::string& name) const;
    bool isMultipartForm() const;
};

// What a route answers. A body made while it is sent (`stream`) writes at most `capacity` bytes
// at `offset` and answers how many, 0 once it is whole or -1 to cut the connection there.
struct HttpResponse {
    using Stream = std::function<long(std::uint64_t offset, char* buffer, std::size_t capacity)>;

    int status = 200;
    HttpHeaders headers;
    std::string body;
    std::string contentType;
    Stream stream;
    std::optional<std::uint64_t> streamLength; // none: sent chunked
    // The connection is closed without a byte of answer.
    bool dropConnection = false;

    void setContent(std::string content, std::string type);
    void setHeader(const std::string& name, const std::string& value);
};

// The local server's HTTP front. Connections are accepted here and each request head is read and
// judged (RequestHeadScanner) before anything parses it, without taking a byte off the socket;
// a sound one is handed to libmicrohttpd, which reads the rest (the body too, whatever its
// encoding) on its own event threads under its limits of time and memory per connection. A route
// runs on a worker only once its request is whole, so no peer, idle, slow or gone, holds one.
// An answered connection waits for the client's next request (HTTP/1.1's default) for at most
// `ioTimeout`; libmicrohttpd reads that request, and its head is judged as the head reader
// judges a first one.
//
// Routes are found by method and path: a pattern is a path as it stands, or ends in "*" (that
// path followed by anything, nothing included) or "+" (followed by at least one byte). POST and
// PUT routes take a body, within `maxBodyBytes` and `ioTimeout` from the head's arrival; a
// request of another method that announces one is answered without it being read.
class HttpFront {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // `requestLineStart`: the first bytes of the refused request line as received.
    using RefusalListener = std::function<void(const HeadRefusal& refusal, std::string_view requestLineStart)>;
    using HeadListener = std::function<void(int remotePort)>;

    struct Settings {
        RequestHeadLimits limits;
        std::size_t maxBodyBytes = 8 << 20;
        std::chrono::seconds ioTimeout { 10 };
        Clock clock; // empty: the steady clock
        std::size_t workers = 64;
        // Connections whose head has not arrived (the oldest are closed first past it), and
        // connections libmicrohttpd serves; each bounded further by a quarter of the descriptors.
        // Near the second bound a request that came whole takes the place of the oldest
        // connection that holds one without a request being worked on (kept idle, or a body
        // still arriving); one whose body is still to come is refused (503).
        std::size_t pendingHeads = 4096;
        std::size_t connections = 2048;
        // Whether an answered connection may wait for the client's next request (empty: always);
        // a kept connection's next head is due within `ioTimeout` of the last answer.
        std::function<bool()> mayKeep;
    };

    HttpFront(Settings settings, RefusalListener onRefused, HeadListener onHead);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    void get(std::string pattern, Handler handler);
    void post(std::string pattern, Handler handler);
    void put(std::string pattern, Handler handler);
    void remove(std::string pattern, Handler handler);

    // Listens on host:port (0: any free port) and serves on threads of its own. Answers the port,
    // or -1 when it cannot listen.
    int listen(const std::string& host, int port);
    // Answers what runs, lets the workers finish and closes every connection; safe to call twice.
    void stop();

    // Closes every connection kept waiting for a next request (a client then opens a new one).
    void closeKeptConnections();

    // The pending-head connections closed because there were too many (oldest first).
    std::size_t crowdClosed() const;
    // The connections libmicrohttpd serves now, and how many of them it may serve; the served
    // connections closed to make room for a newcomer, and the newcomers refused (503) because
    // no place could be made.
    std::size_t servedConnections() const;
    std::size_t servedLimit() const { return m_servedLimit; }
    // The served connections by what they do: a head handed over, a body arriving, a request
    // worked on or answered, kept for a next request; and those closed that libmicrohttpd has
    // yet to let go.
    struct TableCounts {
        std::size_t heads = 0, bodies = 0, working = 0, kept = 0, closing = 0;
    };
    TableCounts table() const;
    std::size_t tableClosed() const;
    std::size_t tableRefused() const;
    // Connections whose head is whole, waiting (unread) for a place in the table.
    std::size_t waitingForAPlace() const { return m_waiting.load(); }

    struct Exchange;

private:
    struct Route {
        std::string method;
        std::string pattern;
        Handler handler;
        bool matches(std::string_view method, std::string_view path) const;
    };
    struct Pending;
    // A connection handed to libmicrohttpd, from the hand-over until libmicrohttpd closes it.
    struct Served {
        enum class Stage { Head, Body, Working, Kept };
        Stage stage = Stage::Head;
        std::uint64_t order = 0; // when its stage began, in turns
        std::chrono::steady_clock::time_point since; // when it was last answered
        bool closing = false; // shut down; libmicrohttpd has yet to close it
    };

    void add(const char* method, std::string pattern, Handler handler);
    const Route* find(std::string_view method, std::string_view path) const;
    std::chrono::steady_clock::time_point now() const;

    void readHeads();
    void acceptAll();
    void peekHead(Pending& pending, bool hangUp);
    void closePending(int fd);
    void closeOldestPending();
    // Answers a whole head that needs no route's work; false when it is for libmicrohttpd.
    bool answerFromHead(Pending& pending);
    // Hands a whole head's connection to libmicrohttpd, making room in its table first, or
    // leaves it waiting for a place.
    void handOver(Pending& pending);
    // Hands over those waiting while there is room, the longest waiting first; refuses those
    // waiting past the time a body may take.
    void placeWaiting();
    // Closes the oldest connection that holds a place without a request being worked on (the
    // served table's lock held). False when there is none.
    bool makeRoom();
    void setStage(int fd, Served::Stage stage);
    // A request's head was whole on a served connection; true when it follows an answered one.
    bool followsAnAnswer(int fd);
    void closeLocked(std::map<int, Served>::iterator connection);
    // Kept connections whose next head is overdue, or every one when none may be kept.
    void closeIdleKept();
    void connectionClosed(int fd);
    // A head libmicrohttpd read on a kept connection, judged as the head reader judges a first one.
    std::optional<HeadRefusal> judgeFollowingHead(
        MHD_Connection* connection, const Exchange& exchange, std::string_view version) const;

    void workOn();
    bool access(MHD_Connection* connection, Exchange& exchange, const char* method, const char* version,
        const char* uploadData, std::size_t* uploadSize);
    bool refuseBody(MHD_Connection* connection, Exchange& exchange, int status, const std::string& reason);
    bool answerNow(MHD_Connection* connection, Exchange& exchange, int status, const std::string& reason);
    // Answers a refused head with its reason, logs it and closes the connection after a moment's drain.
    void refuseHead(Pending& pending, const HeadRefusal& refusal);
    bool dispatch(MHD_Connection* connection, Exchange& exchange);
    bool queue(MHD_Connection* connection, Exchange& exchange);

    friend struct HttpFrontCallbacks;

    const Settings m_settings;
    const RefusalListener m_onRefused;
    const HeadListener m_onHead;
    std::vector<Route> m_routes;

    MHD_Daemon* m_daemon = nullptr;
    int m_listener = -1;
    int m_port = -1;
    int m_wake = -1; // eventfd: the head reader stops
    int m_poller = -1; // the head reader's epoll
    std::thread m_headReader;
    std::size_t m_pendingLimit = 0;

    // The head reader's own: by descriptor, and by age.
    std::map<int, std::unique_ptr<Pending>> m_pending;
    std::map<std::uint64_t, int> m_pendingByAge;
    std::uint64_t m_accepted = 0;
    std::string m_peekBuffer;
    std::atomic<std::size_t> m_crowdClosed { 0 };

    // Shared with libmicrohttpd's threads: an entry goes before its descriptor is closed, so a
    // descriptor found here is the connection's own.
    mutable std::mutex m_servedMutex;
    std::condition_variable m_servedChanged;
    std::map<int, Served> m_served;
    std::uint64_t m_servedOrder = 0;
    std::size_t m_closing = 0;
    std::size_t m_servedLimit = 0; // libmicrohttpd's own bound
    std::size_t m_admitLimit = 0; // past it a place is made before a newcomer is handed over
    std::atomic<std::size_t> m_tableClosed { 0 };
    std::atomic<std::size_t> m_tableRefused { 0 };
    std::atomic<std::size_t> m_waiting { 0 };

    // When each head was whole, by the peer's port, until an event thread reads it.
    std::mutex m_arrivalsMutex;
    std::map<int, std::chrono::steady_clock::time_point> m_arrivals;

    std::mutex m_jobsMutex;
    std::condition_variable m_jobsReady;
    std::deque<std::pair<MHD_Connection*, Exchange*>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

// A Range header's one range over a body of `size` bytes: the first byte and the count; none
// when the header asks for nothing this server serves in part (it is answered whole); a
// `HeadRefusal` (416) when it asks past the body, for more than one range or in a value past
// `kMaxRangeBytes`.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
};
constexpr std::size_t kMaxRangeBytes = 64;
std::optional<ByteRange> byteRangeOf(std::string_view value, std::uint64_t size, std::optional<HeadRefusal>& refusal);

} // namespace tessaly::devserver
