#include "support/LoopbackServer.h"

#include "foundation/ListeningSocket.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaly::test {

namespace {

int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    // Other socket families have no port; -1 can match no real one.
    return -1;
}

// httplib gives a handler no socket, so find the connection by its two ports and cut it: the
// client then sees the connection close without a single byte of response.
void dropConnection(int localPort, int remotePort)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        // "." and ".." become 0 through atoi and are skipped along with the standard streams; the
        // listing's own descriptor is skipped too.
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        sockaddr_storage local {}, peer {};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // Plain files fail the first call and a listening socket, having no peer, the second.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // A client in this process has the mirrored pair: with server port 40000 and client port
        // 51000, only the server's end is local 40000, peer 51000. shutdown() leaves the
        // descriptor open for httplib to close, so its number cannot be reused meanwhile.
        if (portOf(local) == localPort && portOf(peer) == remotePort)
            shutdown(fd, SHUT_RDWR);
    }
    closedir(dir);
}

// A throw-away EC key and self-signed certificate, made in memory.
std::unique_ptr<httplib::Server> makeTlsServer()
{
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    EVP_PKEY* key = EVP_EC_gen("prime256v1");
    X509* certificate = X509_new();
    // X.509 versions count from zero: 2 means v3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from a minute ago until an hour from now, so a slight clock difference does not reject
    // it.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    // Signing comes last because the signature covers the fields set above.
    X509_sign(certificate, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(certificate, key);
    X509_free(certificate); // the server's context holds its own references
    EVP_PKEY_free(key);
    if (!server->is_valid())
        throw std::runtime_error("LoopbackServer: cannot set up TLS");
    return server;
#else
    throw std::runtime_error("LoopbackServer: built without TLS support");
#endif
}

} // namespace

LoopbackServer::LoopbackServer(Scheme scheme)
    : m_server(scheme == Scheme::Https ? makeTlsServer() : std::make_unique<httplib::Server>())
    , m_scheme(scheme)
{
    // A client that hangs up while a reply is written must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // One request per connection: an idle keep-alive connection would hold stop() for seconds.
    m_server->set_keep_alive_max_count(1);

    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        Request logged;
        logged.method = req.method;
        logged.path = req.path;
        // Cut from the raw target, so escapes stay as sent: "/a?x=1%202" logs "x=1%202".
        if (const auto mark = req.target.find('?'); mark != std::string::npos)
            logged.query = req.target.substr(mark + 1);
        for (const auto& [name, value] : req.headers)
            logged.headers.emplace_back(name, value);
        logged.body = req.body;

        Reply reply;
        {
            std::lock_guard lock(m_mutex);
            // Logged before any hold or delay, so requestCount() already includes a request still
            // waiting for its reply.
            m_log.push_back(std::move(logged));
            // Matched by path alone: GET "/a" and POST "/a?x=1" get the same reply.
            auto it = m_replies.find(req.path);
            if (it != m_replies.end()) {
                // A copy, so setReply() can replace the entry while this one is being sent.
                reply = it->second;
            } else {
                reply.status = 404;
                reply.body = "not scripted";
            }
        }
        // Must run outside the lock above, since waitForRelease() takes the same mutex. The delay
        // below starts counting only after the release.
        if (reply.hold)
            waitForRelease();
        if (reply.delaySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(reply.delaySeconds));
        if (reply.dropConnection) {
            dropConnection(req.local_port, req.remote_port);
            res.status = 500; // goes nowhere: the connection is already shut
            return;
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name, value);
        // Once there are chunks, `body` is ignored.
        if (reply.chunks.empty()) {
            res.set_content(reply.body, reply.contentType);
            return;
        }
        // httplib calls the provider repeatedly after this handler has returned, so the position
        // lives on the heap and the chunks are captured by value.
        auto next = std::make_shared<std::size_t>(0);
        res.set_chunked_content_provider(reply.contentType,
            [this, chunks = reply.chunks, gated = reply.holdBetweenChunks, next](std::size_t, httplib::DataSink& sink) {
                // The first chunk goes out freely and each later call uses up one release: three
                // non-empty chunks need two, plus one more if the reply itself was held.
                if (*next > 0 && gated)
                    waitForRelease();
                while (*next < chunks.size() && chunks[*next].empty()) // an empty write would end the body
                    ++*next;
                if (*next < chunks.size()) {
                    sink.write(chunks[*next].data(), chunks[*next].size());
                    ++*next;
                }
                // Ends the body in the same call as the last chunk, so no extra release is needed.
                if (*next >= chunks.size())
                    sink.done();
                return true;
            });
    };
    m_server->set_logger([this](const httplib::Request&, const httplib::Response&) {
        {
            std::lock_guard lock(m_mutex);
            ++m_completed;
        }
        m_completion.notify_all();
    });
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Options(".*", handler);

    // The system picks a free port, so servers running side by side do not collide.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
    widenListenBacklog(m_port);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket already accepts into its backlog; wait for the accept loop as well.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        // Set before stop(): a handler still waiting for a release would keep the listening thread
        // from ending, and join() would hang.
        m_stopping = true;
    }
    m_released.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string LoopbackServer::url(std::string_view pathAndQuery) const
{
    const char* scheme = m_scheme == Scheme::Https ? "https" : "http";
    // The path is appended as is, so it must bring its own leading slash.
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + std::string(pathAndQuery);
}

void LoopbackServer::setReply(std::string path, Reply reply)
{
    std::lock_guard lock(m_mutex);
    // Replaces an earlier reply for the path; requests already past their lookup keep the old one.
    m_replies[std::move(path)] = std::move(reply);
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::size_t LoopbackServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_log.size();
}

void LoopbackServer::release(int count)
{
    {
        std::lock_guard lock(m_mutex);
        // Releases are saved up: one given before a request arrives lets that request straight
        // through.
        m_releases += count;
    }
    m_released.notify_all();
}

std::size_t LoopbackServer::heldCount() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

std::size_t LoopbackServer::completedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_completed;
}

bool LoopbackServer::waitForCompleted(std::size_t count, double timeoutSeconds)
{
    std::unique_lock lock(m_mutex);
    // `count` is a total since construction: after three completed replies, 4 waits for one more.
    // Answers false when the time runs out first.
    return m_completion.wait_for(
        lock, std::chrono::duration<double>(timeoutSeconds), [&] { return m_completed >= count; });
}

void LoopbackServer::waitForRelease()
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    // One release wakes every waiter, but the first to get the lock takes it and the rest find
    // zero and wait on. Stopping lets all of them through without using any.
    m_released.wait(lock, [this] { return m_stopping || m_releases > 0; });
    if (!m_stopping)
        --m_releases;
    --m_waiting;
}

} // namespace tessaly::test
