/*
 * Sends feed lines by appending each to the address and handing it to the transport, either at
 * once or from a queue emptied by a one-shot timer. A flush, timed or requested, drains the queue
 * and then arms the next timer, so the cycle goes on until close. Lines are joined to m_url only
 * when sent, so setUrl also redirects lines already queued.
 */
#include "BITracker/LogManager.h"

#include "BITracker/LogProxy.h"
#include "BITracker/UrlBITransport.h"
#include "foundation/ConsoleLog.h"

namespace tessaly {

LogManager::LogManager(std::string url, bool flushOnInterval, std::shared_ptr<BITransport> transport)
    : m_url(std::move(url))
    , m_flushOnInterval(flushOnInterval)
    , m_transport(transport ? std::move(transport) : std::make_shared<UrlBITransport>())
{
}

std::shared_ptr<LogManager> LogManager::initWithURL(
    const std::optional<std::string>& url, bool flushOnInterval, std::shared_ptr<BITransport> transport)
{
    if (!url || url->empty()) {
        ConsoleLog::warning("WARNING BI URL is nil");
        return nullptr;
    }
    std::shared_ptr<LogManager> manager(new LogManager(*url, flushOnInterval, std::move(transport)));
    // Armed here and not in the constructor, because weak_from_this gives a usable reference only
    // once a shared_ptr owns the object.
    if (flushOnInterval)
        manager->armTimer();
    return manager;
}

LogManager::~LogManager()
{
    if (m_timer)
        m_timer->invalidate();
}

void LogManager::armTimer()
{
    if (m_timer)
        m_timer->invalidate();
    // The weak reference keeps the pending timer from extending the manager's life.
    std::weak_ptr<LogManager> weak = weak_from_this();
    m_timer = RunLoop::main().scheduleTimer(kFlushIntervalSeconds, false, [weak](Timer&) {
        if (auto self = weak.lock())
            self->flushQue();
    });
}

void LogManager::log(std::string_view line, bool flush, bool synchronous)
{
    if (!m_flushOnInterval || synchronous) {
        sendToBI(std::string(line), synchronous);
        // A synchronous event that also empties the queue takes the waiting lines with it.
        if (flush && m_flushOnInterval)
            flushQue();
        return;
    }
    m_queue.emplace_back(line);
    if (flush)
        flushQue();
}

void LogManager::sendAll()
{
    // Lines queued while sending (none today) wait for the next flush.
    std::vector<std::string> lines;
    lines.swap(m_queue);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        sendToBI(*it, false);
}

void LogManager::flushQue()
{
    sendAll();
    if (m_flushOnInterval && !m_closed)
        armTimer();
}

void LogManager::close()
{
    // From here on flushQue still sends queued lines but arms no new timer.
    m_closed = true;
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    sendAll();
}

void LogManager::sendToBI(const std::string& line, bool synchronous)
{
    LogProxy::log("LogManager.sendToBI:" + m_url);
    m_transport->send(m_url + line, synchronous);
}

} // namespace tessaly
