#pragma once

#include "foundation/Result.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlRequest.h"
#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

class UrlSession;

// What a caller hears about one request, on the run loop's thread, in this order: onResponse once
// (status and headers, before any data), onData for each piece of the body as it arrives, then
// exactly one of onFinish or onFailure. A request cancelled with UrlTask::cancel hears nothing more.
// Every handler is optional.
struct UrlTaskHandlers {
    std::function<void(const UrlResponse&)> onResponse;
    std::function<void(std::span<const std::uint8_t>)> onData;
    std::function<void()> onFinish;
    std::function<void(const UrlError&)> onFailure;
    // Asked before a redirect (3xx with a Location) is followed, with the redirect's head and the
    // request that would be sent next (which it may change). Answer false to stop: the redirect
    // response itself is then delivered as the response. Without a handler, redirects are followed.
    std::function<bool(const UrlResponse& redirect, UrlRequest& next)> onRedirect;
};

// One request in flight. The session keeps it alive until it ends; the handle may be dropped.
class UrlTask {
public:
    // Stops the transfer silently: no handler is called afterwards, even for data already
    // received. Safe inside any of the task's own handlers and after the task has ended.
    void cancel();
    bool isRunning() const { return m_running; }
    // The request being sent now (after followed redirects, the redirected one).
    const UrlRequest& request() const { return m_request; }

    ~UrlTask();

private:
    friend class UrlSession;
    UrlTask() = default;
    void resetResponse();

    UrlSession* m_session = nullptr;
    void* m_easy = nullptr; // CURL*
    void* m_headerList = nullptr; // curl_slist*
    UrlRequest m_request;
    UrlTaskHandlers m_handlers;
    bool m_running = false;
    bool m_headDelivered = false;
    int m_redirects = 0;
    // Filled inside libcurl's callbacks, delivered to the handlers after libcurl returns.
    UrlResponse m_head;
    bool m_headComplete = false;
    bool m_holdingRedirect = false; // body of a redirect waits for the onRedirect answer
    std::vector<std::uint8_t> m_redirectBody;
    std::vector<std::vector<std::uint8_t>> m_pendingData;
    bool m_headPending = false;
    TimerRef m_timeout;
    TimerRef m_deadline; // from the start, kept across redirects
    char m_errorText[256] = {};
};

// Asynchronous HTTP(S) on libcurl's multi interface, driven entirely by a RunLoop: libcurl's
// sockets are the loop's socket sources and libcurl's own timer a real-time loop timer, while each
// request's timeout is a timer on the loop's (possibly manual) clock. libcurl is never called from
// inside its own callbacks: what arrives there is queued and handed to the handlers afterwards.
// Certificates are verified for https; only http and https addresses are accepted.
// Main-thread only (the loop's thread).
class UrlSession {
public:
    // A null loop means RunLoop::main().
    explicit UrlSession(std::shared_ptr<RunLoop> loop = nullptr);
    // A session whose network library could not be loaded, for the reason given: every request
    // fails with it as a connection that could not be made.
    UrlSession(std::shared_ptr<RunLoop> loop, std::string unloadable);
    // Cancels whatever is still running, silently.
    ~UrlSession();
    UrlSession(const UrlSession&) = delete;
    UrlSession& operator=(const UrlSession&) = delete;

    // The session of the current RunLoop::main(); a new one is made when the main loop changes.
    static UrlSession& shared();
    // Starts loading the network library on a thread of its own, for a launch to do while its
    // window and GL come up; the first session or fetch waits for that load instead of loading.
    static void loadLibraryInBackground();

    std::shared_ptr<UrlTask> start(UrlRequest request, UrlTaskHandlers handlers);
    void cancelAll();
    std::size_t runningCount() const { return m_tasks.size(); }
    RunLoop& loop() const { return *m_loop; }

    // libcurl's own timeout, kept only as a safety net behind the run-loop timeouts.
    static constexpr long safetyTimeoutSeconds = 300;

    // A blocking GET on a private handle (redirects followed, same certificate checks). A status of
    // 404 is a reply; only transport problems are failures. Timeout in real seconds. A body that
    // grows past `maxBytes` is not read further: the fetch fails, whatever the server announced.
    struct Reply {
        int status = 0;
        HttpHeaders headers;
        std::vector<std::uint8_t> body;
    };
    // Room for the largest single file a caller reads whole (a scene archive, 64 MB at most).
    static constexpr std::size_t defaultSynchronousMaxBytes = std::size_t { 64 } << 20;
    static Result<Reply> fetchSynchronously(
        const std::string& url, double timeoutSeconds = 60, std::size_t maxBytes = defaultSynchronousMaxBytes);
    // A property list (XML or binary) read from an address; a status other than 200 is a failure.
    static Result<Value> propertyListFromUrl(
        const std::string& url, double timeoutSeconds = 60, std::size_t maxBytes = defaultSynchronousMaxBytes);
    // The failure text of a body past its cap.
    static std::string tooLargeText(std::size_t maxBytes);
    // The parsing half of propertyListFromUrl, for bytes already fetched.
    static Result<Value> propertyListFromBytes(std::span<const std::uint8_t> bytes);

private:
    friend class UrlTask;
    struct Curl; // libcurl's callbacks, kept out of this header
    friend struct Curl;

    bool configure(UrlTask& task);
    void socketAction(int fd, int events);
    void act(int fd, int events);
    void driveReadySockets();
    void deliver();
    void deliverPending(const std::shared_ptr<UrlTask>& task);
    void complete(const std::shared_ptr<UrlTask>& task, int curlCode);
    void fail(const std::shared_ptr<UrlTask>& task, UrlError error);
    void finishWithHead(const std::shared_ptr<UrlTask>& task);
    void detach(UrlTask& task);
    void armTimeout(const std::shared_ptr<UrlTask>& task);
    void armDeadline(const std::shared_ptr<UrlTask>& task);

    std::shared_ptr<RunLoop> m_loop;
    void* m_multi = nullptr; // CURLM*
    std::string m_unloadable; // why libcurl could not be loaded, when it could not
    TimerRef m_curlTimer;
    std::map<UrlTask*, std::shared_ptr<UrlTask>> m_tasks;
    std::vector<std::pair<std::shared_ptr<UrlTask>, int>> m_done;
    std::map<int, unsigned> m_watched; // descriptors libcurl asked us to watch, with their events
    bool m_watchChanged = false; // libcurl asked for a new descriptor or new events since we looked
};

} // namespace tessaly
