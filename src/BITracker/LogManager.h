#pragma once

#include "BITracker/BITransport.h"
#include "foundation/RunLoop.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The studio feed's queue and transport. With interval flushing, lines wait in a queue that a
// one-shot 30-second timer empties, newest first, and re-arms for as long as the manager lives.
class LogManager : public std::enable_shared_from_this<LogManager> {
public:
    // Null (after "WARNING BI URL is nil") when there is no address.
    static std::shared_ptr<LogManager> initWithURL(
        const std::optional<std::string>& url, bool flushOnInterval, std::shared_ptr<BITransport> transport);
    // Stops the timer; close() first when queued lines must still go out.
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // Queues the line, or sends it at once without interval flushing or when synchronous; flush
    // empties the queue afterwards.
    void log(std::string_view line, bool flush, bool synchronous);
    // Sends every queued line, newest first, then re-arms the timer.
    void flushQue();
    // Sends what is queued and stops the timer for good: the manager is being let go.
    void close();

    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    bool flushesOnInterval() const { return m_flushOnInterval; }
    std::size_t queuedCount() const { return m_queue.size(); }
    // The flush timer, for tests that check it is armed.
    const TimerRef& timer() const { return m_timer; }

    static constexpr double kFlushIntervalSeconds = 30.0;

private:
    LogManager(std::string url, bool flushOnInterval, std::shared_ptr<BITransport> transport);
    void armTimer();
    void sendAll();
    void sendToBI(const std::string& line, bool synchronous);

    std::string m_url;
    bool m_flushOnInterval;
    std::shared_ptr<BITransport> m_transport;
    std::vector<std::string> m_queue;
    TimerRef m_timer;
    bool m_closed = false;
};

} // namespace tessaly
