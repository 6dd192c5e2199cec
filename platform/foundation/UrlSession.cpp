/*
 * Runs HTTP requests on a run loop through libcurl's multi interface, plus a blocking fetch for
 * callers without a loop. The loop reports sockets and timers to socketAction(), which lets
 * libcurl work; libcurl's callbacks only store heads and data in the task. Once libcurl has
 * returned, deliver() hands the stored pieces to the caller's handlers and completes finished
 * tasks, following redirects itself. The session's task map keeps a running task alive until
 * detach() removes it, and after every handler call the code checks m_running, because a handler
 * may cancel.
 */
#include "foundation/UrlSession.h"

#include "foundation/CurlLibrary.h"
#include "foundation/HttpCookieStorage.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <ctime>
#include <curl/curl.h>
#include <poll.h>

namespace tessaly {

namespace {

// Both paths use this limit: the blocking fetch passes it to libcurl, and complete() counts
// against it for the tasks.
constexpr int maximumRedirects = 16;
// A refused redirect's body is handed over as the response body; nobody needs more of it.
constexpr std::size_t maximumRedirectBody = 1 << 20;
constexpr const char* defaultUserAgent = "Tessaly/1.0";
// Enough rounds for a connect, its request and an answer already waiting; a transfer that keeps
// its sockets busy goes on in the loop's next passes.
constexpr int maximumDriveRounds = 8;

// Called only where the library loaded: a session without it starts no transfer.
const CurlFunctions& curl()
{
    return *curlFunctions().value();
}

// Nothing was sent: to the game this is a network it cannot reach.
UrlError unloadableError(const std::string& reason)
{
    return UrlError { UrlError::Kind::CannotConnect, "The network is not available: " + reason };
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The back also loses CR and LF, so the blank line that ends a head becomes empty text, which
    // addHeaderLine() relies on.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// "HTTP/1.1 404 Not Found" or "HTTP/2 200" gives the status; anything else 0.
int statusOfLine(std::string_view line)
{
    const auto space = line.find(' ');
    if (space == std::string_view::npos)
        return 0;
    int status = 0;
    // Reads at most three characters after the space. For "HTTP/1.1 404 Not Found" the space is at
    // 8, so indexes 9 to 11 give 4, 40, 404; the reason phrase is not looked at.
    for (std::size_t i = space + 1; i < line.size() && i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

// Accumulates one response head from libcurl's header lines. Returns true when the head of a
// final (non-1xx) response is complete.
bool addHeaderLine(std::string_view line, UrlResponse& head)
{
    std::string_view text = trim(line);
    // A status line starts a new head. Dropping the headers gathered so far keeps those of an
    // interim answer, or of a redirect libcurl followed itself, out of the final response.
    if (hasPrefix(text, "HTTP/")) {
        head.status = statusOfLine(text);
        head.headers.clear();
        return false;
    }
    if (text.empty()) // end of a head; an informational one (100 Continue) is followed by another
        return head.status >= 200 || (head.status > 0 && head.status < 100);
    if (line.front() == ' ' || line.front() == '\t') { // obsolete folding: continues the last value
        if (!head.headers.empty())
            head.headers.back().second.append(" ").append(text);
        return false;
    }
    // Splits at the first colon only, so a value may hold more of them: "Date: Tue 09:30:00" keeps
    // "Tue 09:30:00" whole. A line without a colon is ignored.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    head.headers.emplace_back(std::string(trim(text.substr(0, colon))), std::string(trim(text.substr(colon + 1))));
    return false;
}

// Sorts libcurl's result codes into the kinds a caller can act on; codes not listed become Other.
// The message is libcurl's general text, followed by the transfer's own error buffer when that
// holds anything. The session's own timeouts do not pass through here, as their timers call fail()
// directly.
UrlError errorOf(CURLcode code, const char* detail)
{
    UrlError error;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: error.kind = UrlError::Kind::TimedOut; break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: error.kind = UrlError::Kind::CannotConnect; break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: error.kind = UrlError::Kind::ConnectionLost; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: error.kind = UrlError::Kind::SecureConnectionFailed; break;
    case CURLE_TOO_MANY_REDIRECTS: error.kind = UrlError::Kind::TooManyRedirects; break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: error.kind = UrlError::Kind::BadUrl; break;
    default: error.kind = UrlError::Kind::Other; break;
    }
    error.message = curl().curl_easy_strerror(code);
    if (detail && *detail)
        error.message += std::string(": ") + detail;
    return error;
}

// scheme://host:port of an address, empty when it does not parse.
std::string originOf(const std::string& url)
{
    CURLU* parsed = curl().curl_url();
    std::string origin;
    if (curl().curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        // These stay null when an earlier part fails, since the && chain stops there; curl_free
        // accepts null, so one cleanup serves every outcome.
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        // CURLU_DEFAULT_PORT fills in the scheme's port when the address has none. An http address
        // without a port therefore equals the same one with :80, while http and https on one host
        // differ.
        if (curl().curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
            && curl().curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK
            && curl().curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            origin = toLowerAscii(scheme) + "://" + toLowerAscii(host) + ":" + port;
        curl().curl_free(scheme);
        curl().curl_free(host);
        curl().curl_free(port);
    }
    curl().curl_url_cleanup(parsed);
    return origin;
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Options shared by the asynchronous and the synchronous paths.
void setCommonOptions(CURL* easy, const char* url)
{
    curl().curl_easy_setopt(easy, CURLOPT_URL, url);
    curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host being contacted, in addition to the chain check
    // above.
    curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
}

} // namespace

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name)
{
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name))
            return value;
    return std::nullopt;
}

void UrlRequest::setHeader(std::string_view name, std::string value)
{
    // Removes every spelling of the name, then appends, so a replaced header moves to the end of
    // the list.
    std::erase_if(headers, [name](const auto& h) { return equalsIgnoringCase(h.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

std::int64_t UrlResponse::expectedContentLength() const
{
    // Only plain digits count, so a sign or a space gives -1. Up to 18 digits always fit a signed
    // 64-bit number, whose maximum has 19, so the conversion cannot overflow.
    auto length = header("Content-Length");
    if (!length || length->empty() || length->find_first_not_of("0123456789") != std::string::npos
        || length->size() > 18)
        return -1;
    return longLongValue(*length);
}

// libcurl's callbacks. They only record; nothing here calls libcurl or a caller's handler.
struct UrlSession::Curl {
    // libcurl calls this to say which events it wants on a socket. m_watched mirrors those wishes,
    // because driveReadySockets() needs the list for its own poll and the destructor needs it to
    // end the watches.
    static int onSocket(CURL*, curl_socket_t fd, int what, void* userp, void*)
    {
        auto* session = static_cast<UrlSession*>(userp);
        if (what == CURL_POLL_REMOVE) {
            session->m_loop->unwatchSocket(fd);
            session->m_watched.erase(fd);
            return 0;
        }
        unsigned events = 0;
        if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
            events |= RunLoop::SocketRead;
        if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
            events |= RunLoop::SocketWrite;
        // try_emplace leaves an existing entry alone, so the old events can still be compared. A
        // new socket, or a change such as read to read and write, sets the flag that makes
        // driveReadySockets() do another round.
        auto [it, added] = session->m_watched.try_emplace(fd, events);
        if (added || it->second != events)
            session->m_watchChanged = true;
        it->second = events;
        session->m_loop->watchSocket(fd, events,
            [session](int readyFd, unsigned ready) { session->socketAction(readyFd, static_cast<int>(ready)); });
        return 0;
    }

    // libcurl keeps one timer per multi handle, so each call replaces the previous one, and a
    // negative timeout only removes it. Even a timeout of 0 goes through the loop, because libcurl
    // must not be entered again from inside its own callback.
    static int onTimer(CURLM*, long timeoutMillis, void* userp)
    {
        auto* session = static_cast<UrlSession*>(userp);
        if (session->m_curlTimer)
            session->m_curlTimer->invalidate();
        session->m_curlTimer.reset();
        if (timeoutMillis >= 0) {
            // Real time even under a manual clock: this is libcurl's housekeeping (connect steps,
            // resolver polling), not the request's timeout.
            session->m_curlTimer = session->m_loop->performAfterRealDelay(static_cast<double>(timeoutMillis) / 1000.0,
                [session] { session->socketAction(CURL_SOCKET_TIMEOUT, 0); });
        }
        return 0;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* userp)
    {
        auto* task = static_cast<UrlTask*>(userp);
        const std::size_t length = size * count;
        if (task->m_headComplete)
            return length; // trailers of a chunked body
        if (!addHeaderLine(std::string_view(data, length), task->m_head))
            return length;
        task->m_headComplete = true;
        task->m_head.url = task->m_request.url;
        // A 304 answers a conditional request and points nowhere, and a 3xx without Location
        // cannot be followed, so both are ordinary responses.
        const bool redirect = task->m_head.status >= 300 && task->m_head.status < 400 && task->m_head.status != 304
            && task->m_head.header("Location").has_value();
        // A redirect's head is held back, not marked pending, because complete() decides later
        // whether the caller sees it at all. Its body goes to m_redirectBody in onWrite() for the
        // same reason.
        if (redirect)
            task->m_holdingRedirect = true;
        else
            task->m_headPending = true;
        return length;
    }

    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* userp)
    {
        auto* task = static_cast<UrlTask*>(userp);
        const std::size_t length = size * count;
        if (task->m_holdingRedirect) {
            // Keeps what still fits: with 1,048,000 bytes held, 576 of the next 1,000 are stored.
            // The rest is dropped, yet the full length is returned, as a smaller number would make
            // libcurl abort the transfer.
            const std::size_t room = maximumRedirectBody - std::min(maximumRedirectBody, task->m_redirectBody.size());
            task->m_redirectBody.insert(task->m_redirectBody.end(), data, data + std::min(room, length));
        } else if (length > 0) {
            task->m_pendingData.emplace_back(data, data + length);
        }
        return length;
    }
};

// Clears what one response left behind so that the next hop of a redirect starts empty. The
// redirect count, the handlers and the deadline are not touched, since they belong to the request
// as a whole.
void UrlTask::resetResponse()
{
    m_head = UrlResponse {};
    m_headComplete = false;
    m_headPending = false;
    m_holdingRedirect = false;
    m_redirectBody.clear();
    m_pendingData.clear();
    m_errorText[0] = '\0';
}

// Ends the task without calling any handler. It does nothing on a task that has already finished,
// so calling it twice is harmless.
void UrlTask::cancel()
{
    if (!m_running || !m_session)
        return;
    auto it = m_session->m_tasks.find(this);
    auto self = it != m_session->m_tasks.end() ? it->second : nullptr; // detach drops the session's reference
    m_session->detach(*this);
    // Dropping the handlers releases whatever they captured. Those may hold the last outside
    // reference to this task, which is why self is kept until the function ends.
    m_handlers = {};
}

UrlTask::~UrlTask()
{
    // detach() has already cleared both pointers for a task that ended in the normal way; this
    // covers a task destroyed without it. curl() is reached only when a handle or list exists,
    // which means the library was loaded.
    if (m_easy)
        curl().curl_easy_cleanup(static_cast<CURL*>(m_easy));
    if (m_headerList)
        curl().curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
}

UrlSession::UrlSession(std::shared_ptr<RunLoop> loop)
    : m_loop(loop ? std::move(loop) : RunLoop::mainShared())
{
    // Without the library the session still exists, but has no multi handle. It keeps the reason,
    // and start() fails each task with it.
    if (!curlFunctions()) {
        m_unloadable = curlFunctions().error();
        return;
    }
    CURLM* multi = curl().curl_multi_init();
    m_multi = multi;
    curl().curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Curl::onSocket);
    // libcurl holds this raw pointer for its callbacks, so the session must stay at the same
    // address until the destructor has cleaned up the multi handle.
    curl().curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl().curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Curl::onTimer);
    curl().curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
}

// Makes a session that has no multi handle from the start, whether or not the library could load;
// its tasks all fail with the given reason.
UrlSession::UrlSession(std::shared_ptr<RunLoop> loop, std::string unloadable)
    : m_loop(loop ? std::move(loop) : RunLoop::mainShared())
    , m_unloadable(std::move(unloadable))
{
}

UrlSession::~UrlSession()
{
    // Tasks go first: their easy handles have to leave the multi handle before it is cleaned up,
    // and their timers must not fire into a destroyed session.
    cancelAll();
    if (m_curlTimer)
        m_curlTimer->invalidate();
    if (!m_multi)
        return;
    // Cleanup may still report sockets and timers: nothing of ours must be reachable from there.
    CURLM* multi = static_cast<CURLM*>(m_multi);
    curl().curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl().curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, nullptr);
    for (const auto& [fd, events] : m_watched)
        m_loop->unwatchSocket(fd);
    curl().curl_multi_cleanup(multi);
}

void UrlSession::loadLibraryInBackground()
{
    loadCurlInBackground();
}

UrlSession& UrlSession::shared()
{
    static std::unique_ptr<UrlSession> session;
    auto loop = RunLoop::mainShared();
    // When the main loop has been replaced, the old session is destroyed before its successor is
    // made, which cancels its tasks silently. A reference from an earlier call is then no longer
    // valid, so callers should ask again instead of keeping it.
    if (!session || session->m_loop != loop) {
        session.reset();
        session = std::make_unique<UrlSession>(std::move(loop));
    }
    return *session;
}

// Sets up the easy handle from the task's request, from scratch, as it runs at the start and again
// for each followed redirect. The handle must not be in the multi handle at that time. Returns
// false when the method or a header cannot be sent as given.
bool UrlSession::configure(UrlTask& task)
{
    CURL* easy = static_cast<CURL*>(task.m_easy);
    UrlRequest& request = task.m_request;
    curl().curl_easy_reset(easy);
    if (task.m_headerList)
        curl().curl_slist_free_all(static_cast<curl_slist*>(task.m_headerList));
    task.m_headerList = nullptr;

    setCommonOptions(easy, request.url.c_str());
    // A last bound in real time; the request's own timeouts run on the loop's clock, which may be
    // a manual one.
    curl().curl_easy_setopt(easy, CURLOPT_TIMEOUT, safetyTimeoutSeconds);
    curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L); // the onRedirect handler decides
    curl().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Curl::onHeader);
    curl().curl_easy_setopt(easy, CURLOPT_HEADERDATA, &task);
    curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Curl::onWrite);
    curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, &task);
    // socketAction() reads this pointer back to find the task that a finished handle belongs to.
    curl().curl_easy_setopt(easy, CURLOPT_PRIVATE, &task);
    curl().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, task.m_errorText);

    const std::string method = toUpperAscii(request.method.empty() ? "GET" : request.method);
    if (hasLineBreak(method) || method.find(' ') != std::string::npos)
        return false;
    // A POST counts as having a body even when it is empty, so it is sent with length 0.
    const bool sendsBody = !request.body.empty() || method == "POST";
    if (method == "HEAD") {
        curl().curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (sendsBody) {
        // A request with a body gets a connection of its own: libcurl silently re-sends a request
        // whose reused connection died before any answer, and a game call (a purchase) must go out
        // at most once; resending is the caller's decision.
        curl().curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl().curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl().curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy the data, so
        // m_request.body must not change while the transfer runs.
        curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl().curl_easy_setopt(
            easy, CURLOPT_POSTFIELDS, request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        // CURLOPT_POST is what makes libcurl send the body; for PUT and the like only the verb is
        // replaced.
        if (method != "POST")
            curl().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        curl().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (method != "GET")
            curl().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    curl_slist* list = nullptr;
    bool hasExpect = false;
    bool hasAgent = false;
    // The jar's cookies for this address, unless the caller chose its own.
    if (!request.header("Cookie")) {
        const std::string cookies
            = HttpCookieStorage::sharedStorage().cookieHeaderForUrl(request.url, double(std::time(nullptr)));
        if (!cookies.empty() && !hasLineBreak(cookies))
            list = curl().curl_slist_append(list, ("Cookie: " + cookies).c_str());
    }
    for (const auto& [name, value] : request.headers) {
        // A line break would let a value smuggle in headers of its own.
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos)
            return false;
        hasExpect |= equalsIgnoringCase(name, "Expect");
        hasAgent |= equalsIgnoringCase(name, "User-Agent");
        // "Name;" is libcurl's way to send a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl().curl_slist_append(list, line.c_str());
    }
    // A name with nothing after the colon tells libcurl to leave out the header it would add by
    // itself.
    if (!hasExpect) // no 100-continue round trip for bodies
        list = curl().curl_slist_append(list, "Expect:");
    // libcurl uses the list without copying it, so the task owns it and frees it after the easy
    // handle, or here when it is configured anew.
    task.m_headerList = list;
    curl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    if (!hasAgent)
        curl().curl_easy_setopt(easy, CURLOPT_USERAGENT, defaultUserAgent);
    return true;
}

// Registers the task and begins its transfer. The result is never null: every failure is reported
// later through onFailure, so the caller has the task in hand before any handler runs.
std::shared_ptr<UrlTask> UrlSession::start(UrlRequest request, UrlTaskHandlers handlers)
{
    std::shared_ptr<UrlTask> task(new UrlTask());
    task->m_session = this;
    task->m_request = std::move(request);
    task->m_handlers = std::move(handlers);
    task->m_running = true;
    m_tasks[task.get()] = task;
    if (!m_multi) {
        // A weak reference and the m_running check let the task be cancelled before this pass
        // comes; the delayed call then does nothing.
        std::weak_ptr<UrlTask> weak = task;
        m_loop->performAfterDelay(0, [this, weak] {
            if (auto t = weak.lock(); t && t->m_running)
                fail(t, unloadableError(m_unloadable));
        });
        return task;
    }
    task->m_easy = curl().curl_easy_init();

    if (!task->m_easy || !configure(*task)) {
        // Handlers never run inside start(): report on the next pass.
        std::weak_ptr<UrlTask> weak = task;
        m_loop->performAfterDelay(0, [this, weak] {
            if (auto t = weak.lock(); t && t->m_running)
                fail(t, UrlError { UrlError::Kind::BadUrl, "The request has an invalid method or header." });
        });
        return task;
    }
    // Both timers start before libcurl gets the handle, so the time spent on resolving and
    // connecting counts too.
    armTimeout(task);
    armDeadline(task);
    // Adding the handle makes libcurl request a timer through onTimer(); the transfer moves when
    // the loop fires it, not inside this call.
    curl().curl_multi_add_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(task->m_easy));
    return task;
}

void UrlSession::cancelAll()
{
    // Works on a copy, since each cancel() erases its task from m_tasks and would invalidate the
    // iteration. The copy also keeps the tasks alive meanwhile.
    auto tasks = m_tasks;
    for (auto& [raw, task] : tasks)
        task->cancel();
}

void UrlSession::armTimeout(const std::shared_ptr<UrlTask>& task)
{
    // Replacing the timer restarts the full wait, which makes this a limit on silence. With 60
    // seconds, data delivered at second 50 moves the limit to second 110.
    if (task->m_timeout)
        task->m_timeout->invalidate();
    task->m_timeout.reset();
    if (task->m_request.timeoutSeconds <= 0)
        return;
    std::weak_ptr<UrlTask> weak = task;
    task->m_timeout = m_loop->performAfterDelay(task->m_request.timeoutSeconds, [this, weak] {
        if (auto t = weak.lock(); t && t->m_running)
            fail(t, UrlError { UrlError::Kind::TimedOut, "The request timed out." });
    });
}

// Armed once in start() and left alone by progress and redirects, so all hops together share the
// one span.
void UrlSession::armDeadline(const std::shared_ptr<UrlTask>& task)
{
    if (task->m_request.deadlineSeconds <= 0)
        return;
    std::weak_ptr<UrlTask> weak = task;
    const double seconds = task->m_request.deadlineSeconds;
    task->m_deadline = m_loop->performAfterDelay(seconds, [this, weak, seconds] {
        if (auto t = weak.lock(); t && t->m_running)
            fail(t,
                UrlError { UrlError::Kind::TimedOut,
                    "The reply did not arrive whole within " + std::to_string(int(seconds)) + " seconds." });
    });
}

// Ends the session's part in a task, whatever the outcome. Erasing the map entry comes last
// because it may drop the final reference; callers therefore hold a shared_ptr of their own if
// they use the task afterwards.
void UrlSession::detach(UrlTask& task)
{
    task.m_running = false;
    if (task.m_timeout)
        task.m_timeout->invalidate();
    task.m_timeout.reset();
    if (task.m_deadline)
        task.m_deadline->invalidate();
    task.m_deadline.reset();
    if (task.m_easy) {
        // The easy handle has to leave the multi handle before its cleanup, and the header list is
        // freed only after the handle that points to it.
        curl().curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(task.m_easy));
        curl().curl_easy_cleanup(static_cast<CURL*>(task.m_easy));
        task.m_easy = nullptr;
    }
    if (task.m_headerList)
        curl().curl_slist_free_all(static_cast<curl_slist*>(task.m_headerList));
    task.m_headerList = nullptr;
    task.m_pendingData.clear();
    task.m_redirectBody.clear();
    m_tasks.erase(&task);
}

// Translates the loop's event bits into libcurl's and lets it work on that socket. For
// CURL_SOCKET_TIMEOUT with no events, it handles its expired timers instead. The callbacks above
// run inside this call.
void UrlSession::act(int fd, int events)
{
    int flags = 0;
    if (events & RunLoop::SocketRead)
        flags |= CURL_CSELECT_IN;
    if (events & RunLoop::SocketWrite)
        flags |= CURL_CSELECT_OUT;
    if (events & RunLoop::SocketError)
        flags |= CURL_CSELECT_ERR;
    int running = 0;
    curl().curl_multi_socket_action(static_cast<CURLM*>(m_multi), fd, flags, &running);
}

// A connect started in this pass is usually made at once (loopback always), but the loop would
// only see it on its next pass, after whatever the main thread does in between (a frame, a decode):
// the request would sit unsent on an open connection, and a server that wants the head within its
// deadline cuts it. So while libcurl moves on to new sockets or new events, the ready ones are
// handed back to it now.
void UrlSession::driveReadySockets()
{
    // onSocket() raises the flag while act() runs. A round in which libcurl asks for nothing new
    // ends the loop, and the round limit keeps a busy transfer from holding up the main thread.
    for (int round = 0; round < maximumDriveRounds && m_watchChanged; ++round) {
        m_watchChanged = false;
        std::vector<pollfd> fds;
        fds.reserve(m_watched.size());
        for (const auto& [fd, events] : m_watched) {
            short wanted = 0;
            if (events & RunLoop::SocketRead)
                wanted |= POLLIN;
            if (events & RunLoop::SocketWrite)
                wanted |= POLLOUT;
            fds.push_back(pollfd { fd, wanted, 0 });
        }
        // The timeout of 0 makes poll only look, never wait. With nothing ready, or on an error,
        // the sockets are left to the run loop.
        if (fds.empty() || poll(fds.data(), fds.size(), 0) <= 0)
            return;
        for (const pollfd& polled : fds) {
            // An earlier action of this round may have closed the descriptor or changed its watch.
            if (!polled.revents || !m_watched.contains(polled.fd))
                continue;
            unsigned ready = 0;
            if (polled.revents & POLLIN)
                ready |= RunLoop::SocketRead;
            if (polled.revents & POLLOUT)
                ready |= RunLoop::SocketWrite;
            // Hang-ups and invalid descriptors are passed on as errors so that libcurl notices a
            // dead connection and ends the transfer.
            if (polled.revents & (POLLERR | POLLHUP | POLLNVAL))
                ready |= RunLoop::SocketError;
            act(polled.fd, static_cast<int>(ready));
        }
    }
}

// The single way in from the run loop, for sockets and libcurl's timer alike. libcurl works first,
// then finished transfers are collected, and only then do handlers run.
void UrlSession::socketAction(int fd, int events)
{
    // Cleared first, so that only changes made by this action cause extra rounds.
    m_watchChanged = false;
    act(fd, events);
    driveReadySockets();
    CURLM* multi = static_cast<CURLM*>(m_multi);
    int left = 0;
    while (CURLMsg* message = curl().curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        UrlTask* raw = nullptr;
        curl().curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        // The lookup turns the raw pointer into a shared one, which keeps the task alive in m_done
        // even if a handler cancels it before its turn.
        auto it = m_tasks.find(raw);
        if (it != m_tasks.end())
            m_done.emplace_back(it->second, static_cast<int>(message->data.result));
    }
    // libcurl has returned: now the handlers may run (and cancel, start or redirect at will).
    deliver();
}

void UrlSession::deliver()
{
    // Handlers may start or cancel tasks and so alter m_tasks, hence the loop runs over a copy. A
    // task started meanwhile waits for a later call.
    std::vector<std::shared_ptr<UrlTask>> tasks;
    tasks.reserve(m_tasks.size());
    for (const auto& [raw, task] : m_tasks)
        tasks.push_back(task);
    // Stored heads and data go out before any completion, so onFinish and onFailure come after the
    // data they conclude. The m_running checks skip tasks that an earlier handler cancelled.
    for (const auto& task : tasks)
        if (task->m_running)
            deliverPending(task);
    // Taken out of the member before handlers run, so a handler that gets back here through the
    // loop does not complete the same transfers again.
    auto done = std::move(m_done);
    m_done.clear();
    for (const auto& [task, code] : done)
        if (task->m_running)
            complete(task, code);
}

void UrlSession::deliverPending(const std::shared_ptr<UrlTask>& task)
{
    if (task->m_headPending) {
        // Cleared before the handler runs, so the head goes out only once even if the handler
        // leads back into this function.
        task->m_headPending = false;
        task->m_headDelivered = true;
        // An arrived head is progress, so the wait for more starts over.
        armTimeout(task);
        HttpCookieStorage::sharedStorage().setCookiesFromHeaders(task->m_head.headers,
            task->m_head.url.empty() ? task->m_request.url : task->m_head.url, double(std::time(nullptr)));
        // The handler is copied because it may cancel the task, which clears m_handlers while the
        // function is still running.
        if (auto handler = task->m_handlers.onResponse)
            handler(task->m_head);
        if (!task->m_running)
            return;
    }
    if (task->m_pendingData.empty())
        return;
    // The chunks are moved out, so nothing is delivered twice and the task can gather new data
    // meanwhile. If a handler cancels, the chunks left over are dropped.
    auto chunks = std::move(task->m_pendingData);
    task->m_pendingData.clear();
    armTimeout(task);
    for (const auto& chunk : chunks) {
        if (auto handler = task->m_handlers.onData)
            handler(std::span<const std::uint8_t>(chunk));
        if (!task->m_running)
            return;
    }
}

// Handles a transfer that libcurl has finished: an error goes to fail(), a normal answer to
// finishWithHead(), and a held redirect is either followed with the same task and easy handle or
// delivered as the answer.
void UrlSession::complete(const std::shared_ptr<UrlTask>& task, int curlCode)
{
    if (curlCode != CURLE_OK) {
        fail(task, errorOf(static_cast<CURLcode>(curlCode), task->m_errorText));
        return;
    }
    if (!task->m_holdingRedirect) {
        finishWithHead(task);
        return;
    }

    CURL* easy = static_cast<CURL*>(task->m_easy);
    char* location = nullptr;
    // libcurl resolves a relative Location against the current address. The string belongs to the
    // easy handle, so it is copied into next.url before configure() resets that handle.
    curl().curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (location && *location) {
        UrlRequest next = task->m_request;
        next.url = location;
        const int status = task->m_head.status;
        const std::string method = toUpperAscii(next.method);
        // As browsers do: 303 turns anything but HEAD into GET, 301/302 turn POST into GET.
        if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
            // A POST answered with 302 becomes a GET without a body or its describing headers,
            // while a PUT answered with 302 stays a PUT and sends its body again.
            next.method = "GET";
            next.body.clear();
            std::erase_if(next.headers, [](const auto& h) {
                return equalsIgnoringCase(h.first, "Content-Type") || equalsIgnoringCase(h.first, "Content-Length");
            });
        }
        // Credentials meant for one server are not handed to another.
        const std::string fromOrigin = originOf(task->m_request.url);
        // An address that does not parse counts as foreign. Removing Cookie also lets configure()
        // look up the jar's cookies for the new address.
        if (fromOrigin.empty() || fromOrigin != originOf(next.url)) {
            std::erase_if(next.headers, [](const auto& h) {
                return equalsIgnoringCase(h.first, "Authorization") || equalsIgnoringCase(h.first, "Cookie");
            });
        }
        bool follow = true;
        // Without a handler, redirects are followed. The handler may also cancel the task, in
        // which case there is nothing left to do.
        if (auto handler = task->m_handlers.onRedirect)
            follow = handler(task->m_head, next);
        if (!task->m_running)
            return;
        if (follow) {
            // Counts before comparing, so 16 redirects are followed and the 17th fails.
            if (++task->m_redirects > maximumRedirects) {
                fail(task, UrlError { UrlError::Kind::TooManyRedirects, "Too many redirects." });
                return;
            }
            CURLM* multi = static_cast<CURLM*>(m_multi);
            // Taking the finished handle out and adding it back below is what makes libcurl run it
            // again; the options may only be rewritten in between.
            curl().curl_multi_remove_handle(multi, easy);
            task->m_request = std::move(next);
            task->resetResponse();
            if (!configure(*task)) {
                fail(task, UrlError { UrlError::Kind::BadUrl, "The request has an invalid method or header." });
                return;
            }
            armTimeout(task);
            curl().curl_multi_add_handle(multi, easy);
            return;
        }
    }
    // Refused (or unusable Location): the redirect is the answer.
    task->m_holdingRedirect = false;
    // Releases the held head and body as an ordinary response, so onResponse and onData get the
    // 3xx answer before onFinish.
    task->m_headPending = true;
    if (!task->m_redirectBody.empty())
        task->m_pendingData.push_back(std::move(task->m_redirectBody));
    task->m_redirectBody.clear();
    finishWithHead(task);
}

void UrlSession::finishWithHead(const std::shared_ptr<UrlTask>& task)
{
    if (!task->m_headDelivered && !task->m_headPending) {
        // No head came through the header callback (a reply without one): report what libcurl saw.
        long status = 0;
        curl().curl_easy_getinfo(static_cast<CURL*>(task->m_easy), CURLINFO_RESPONSE_CODE, &status);
        task->m_head.status = static_cast<int>(status);
        task->m_head.url = task->m_request.url;
        task->m_headPending = true;
    }
    deliverPending(task);
    if (!task->m_running)
        return;
    // The handler is copied and the task detached before the call. Inside onFinish the task is
    // therefore already over: cancel() does nothing, and starting a new request is fine.
    auto handler = task->m_handlers.onFinish;
    detach(*task);
    task->m_handlers = {};
    if (handler)
        handler();
}

void UrlSession::fail(const std::shared_ptr<UrlTask>& task, UrlError error)
{
    // Whatever arrived before the failure is delivered first, so the caller sees it in order.
    deliverPending(task);
    if (!task->m_running)
        return;
    // The same order as in finishWithHead(): detach first, then call. Exactly one of onFinish and
    // onFailure can run, since both paths stop once m_running is false.
    auto handler = task->m_handlers.onFailure;
    detach(*task);
    task->m_handlers = {};
    if (handler)
        handler(error);
}

namespace {

// What the blocking fetch's two callbacks share. It lives on the stack of fetchSynchronously(),
// which does not return before the transfer is over.
struct SyncState {
    UrlSession::Reply reply;
    UrlResponse head;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
};

std::size_t syncHeader(char* data, std::size_t size, std::size_t count, void* userp)
{
    auto* state = static_cast<SyncState*>(userp);
    // The return value is not needed, as the fetch reads its result only after the transfer. Each
    // new status line clears the headers, so those of the last response remain.
    addHeaderLine(std::string_view(data, size * count), state->head);
    return size * count;
}

std::size_t syncWrite(char* data, std::size_t size, std::size_t count, void* userp)
{
    auto* state = static_cast<SyncState*>(userp);
    const std::size_t bytes = size * count;
    // Compares with the room left instead of adding sizes, which could overflow. The body never
    // exceeds maxBytes, so the subtraction cannot wrap: with a cap of 100 and 90 held, a piece of
    // 11 is refused.
    if (bytes > state->maxBytes - state->reply.body.size()) {
        // Answering less than was given makes libcurl stop the transfer.
        state->tooLarge = true;
        return 0;
    }
    state->reply.body.insert(state->reply.body.end(), data, data + bytes);
    return bytes;
}

} // namespace

std::string UrlSession::tooLargeText(std::size_t maxBytes)
{
    return "The reply is larger than " + std::to_string(maxBytes) + " bytes.";
}

// Blocks the calling thread until the reply is complete, failed or out of time, and follows
// redirects inside libcurl. Any HTTP status counts as success here; the caller has to check it.
Result<UrlSession::Reply> UrlSession::fetchSynchronously(
    const std::string& url, double timeoutSeconds, std::size_t maxBytes)
{
    if (!curlFunctions())
        return Result<Reply>::failure(unloadableError(curlFunctions().error()).message);
    CURL* easy = curl().curl_easy_init();
    if (!easy)
        return Result<Reply>::failure("Could not create a transfer.");
    SyncState state;
    state.maxBytes = maxBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    setCommonOptions(easy, url.c_str());
    curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(maximumRedirects));
    curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Zero or a negative value means the general limit, and a longer wish is cut down to it; 2.5
    // becomes 2500 milliseconds.
    const double limit
        = timeoutSeconds > 0 ? std::min<double>(timeoutSeconds, safetyTimeoutSeconds) : safetyTimeoutSeconds;
    curl().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limit * 1000));
    curl().curl_easy_setopt(easy, CURLOPT_USERAGENT, defaultUserAgent);
    curl().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &syncHeader);
    curl().curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &syncWrite);
    curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    // A length announced past the cap is refused before any of the body is read.
    curl().curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl().curl_easy_perform(easy);
    long status = 0;
    // Read before the cleanup, which destroys the handle along with its information.
    curl().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl().curl_easy_cleanup(easy);
    // Checked before the general error, because a transfer stopped by syncWrite() ends with
    // libcurl's write error, which would hide the real reason. The other code covers a length
    // announced in advance.
    if (state.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return Result<Reply>::failure(tooLargeText(maxBytes));
    if (code != CURLE_OK)
        return Result<Reply>::failure(errorOf(code, errorText).message);
    state.reply.status = static_cast<int>(status);
    state.reply.headers = std::move(state.head.headers);
    return std::move(state.reply);
}

Result<Value> UrlSession::propertyListFromBytes(std::span<const std::uint8_t> bytes)
{
    return PropertyList::fromBytes(bytes);
}

Result<Value> UrlSession::propertyListFromUrl(const std::string& url, double timeoutSeconds, std::size_t maxBytes)
{
    auto reply = fetchSynchronously(url, timeoutSeconds, maxBytes);
    if (!reply)
        return Result<Value>::failure(reply.error());
    // Only 200 is accepted, so the body of an error page is not parsed as a property list.
    if (reply->status != 200)
        return Result<Value>::failure("The server returned status code " + std::to_string(reply->status) + ".");
    return propertyListFromBytes(reply->body);
}

} // namespace tessaly
