#pragma once

#include "foundation/UrlRequest.h"

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tessaly::test {

// An HTTP server on 127.0.0.1 and a free port, running on its own threads, for tests of code
// that talks to the network. Each path answers with a scripted reply (unscripted paths: 404),
// and every request is logged. Replies can be held until the test releases them, so timeout and
// cancel tests depend on the manual clock, never on real time.
class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string query; // the raw text after '?', empty when none
        HttpHeaders headers;
        std::string body;
    };

    struct Reply {
        int status = 200;
        HttpHeaders headers;
        std::string contentType = "text/plain";
        std::string body;
        // When not empty: sent with chunked transfer encoding, one write per chunk (body unused).
        std::vector<std::string> chunks;
        // Waits for release() before each chunk after the first.
        bool holdBetweenChunks = false;
        // Waits for release() before answering at all.
        bool hold = false;
        // Real seconds to wait before answering (prefer hold in unit tests).
        double delaySeconds = 0;
        // Closes the connection without sending any response.
        bool dropConnection = false;

        // Builders, so a script reads as one line: Reply::text("hi").withHeader("X", "1").held().
        static Reply text(std::string body, int status = 200)
        {
            Reply r;
            r.body = std::move(body);
            r.status = status;
            return r;
        }
        static Reply redirect(int status, std::string location)
        {
            Reply r;
            r.status = status;
            r.headers.emplace_back("Location", std::move(location));
            return r;
        }
        static Reply chunked(std::vector<std::string> pieces, bool gated = false)
        {
            Reply r;
            r.chunks = std::move(pieces);
            r.holdBetweenChunks = gated;
            return r;
        }
        static Reply dropped()
        {
            Reply r;
            r.dropConnection = true;
            return r;
        }
        Reply&& withHeader(std::string name, std::string value) &&
        {
            headers.emplace_back(std::move(name), std::move(value));
            return std::move(*this);
        }
        Reply&& withBody(std::string text, std::string type = "text/plain") &&
        {
            body = std::move(text);
            contentType = std::move(type);
            return std::move(*this);
        }
        Reply&& held() &&
        {
            hold = true;
            return std::move(*this);
        }
        Reply&& delayed(double seconds) &&
        {
            delaySeconds = seconds;
            return std::move(*this);
        }
    };

    // Https serves a freshly made self-signed certificate for 127.0.0.1, which no client trusts:
    // it shows that certificate checks are on.
    enum class Scheme { Http, Https };

    // Starts listening and returns once the server accepts connections.
    explicit LoopbackServer(Scheme scheme = Scheme::Http);
    // Releases everything held and stops.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    std::string url(std::string_view pathAndQuery) const;

    void setReply(std::string path, Reply reply);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;

    // Lets `count` held points (a held reply, or the next chunk of a gated one) go on.
    void release(int count = 1);
    // Handlers waiting at a hold point right now.
    std::size_t heldCount() const;
    // Responses written out completely (logged by the server after the last byte).
    std::size_t completedCount() const;
    // Blocks the calling thread (not a run loop) until `count` responses are complete.
    bool waitForCompleted(std::size_t count, double timeoutSeconds);

private:
    void waitForRelease();

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    Scheme m_scheme;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<std::string, Reply> m_replies;
    std::vector<Request> m_log;
    int m_releases = 0;
    std::size_t m_waiting = 0;
    std::size_t m_completed = 0;
    std::condition_variable m_completion;
    bool m_stopping = false;
};

} // namespace tessaly::test
