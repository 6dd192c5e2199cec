/*
 * Collects form parameters, posts them when execute is called, and turns what the URL session
 * reports into a call of either the receiver or the error handler. Parameters must be added before
 * execute, which renders the body; later ones are not sent. The session's outcome races with a
 * separate watchdog timer: a finish or failure stops the watchdog, while a watchdog that fires
 * first sets m_timedOut, which silences the later outcome.
 */
#include "BITracker/HttpPostConnexion.h"

#include "BITracker/PartnerFeedSettings.h"
#include "foundation/ConsoleLog.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <atomic>

namespace tessaly {

HttpPostConnexion::HttpPostConnexion(std::string operation)
    : m_operation(std::move(operation))
{
}

HttpPostConnexion::~HttpPostConnexion()
{
    if (m_watchdog)
        m_watchdog->invalidate();
}

std::shared_ptr<HttpPostConnexion> HttpPostConnexion::initWithOperation(std::string operation)
{
    return std::shared_ptr<HttpPostConnexion>(new HttpPostConnexion(std::move(operation)));
}

void HttpPostConnexion::addParamValue(const std::optional<std::string>& value, const std::string& key)
{
    if (!value || value->empty()) {
        ConsoleLog::debug("key(" + key + ") is NULL!");
        return;
    }
    auto it = std::find_if(m_parameters.begin(), m_parameters.end(), [&](const auto& p) { return p.first == key; });
    if (it != m_parameters.end())
        it->second = *value;
    else
        m_parameters.emplace_back(key, *value);
}

void HttpPostConnexion::setDelegate(std::shared_ptr<void> delegate, Handler receiver, Handler error)
{
    m_delegate = std::move(delegate);
    m_receiver = std::move(receiver);
    m_error = std::move(error);
}

std::string HttpPostConnexion::url() const
{
    const std::string& base = PartnerFeedSettings::baseURL();
    return base.empty() ? std::string() : base + std::string(kPathPrefix) + m_operation;
}

std::string HttpPostConnexion::body() const
{
    return UrlEncoding::formEncode(m_parameters);
}

void HttpPostConnexion::execute()
{
    const std::string address = url();
    if (address.empty()) {
        // No address to connect to: report as a connection that could not be made. No
        // watchdog, so the failure is reported once.
        static std::atomic<bool> told { false };
        if (!told.exchange(true))
            ConsoleLog::warning("HttpPostConnexion: no partner feed address is set; its reports are dropped");
        else
            ConsoleLog::debug("HttpPostConnexion: no partner feed address is set");
        // This runs before execute returns, so the error handler must already be set and must cope
        // with being called from inside execute.
        callError("error");
        return;
    }
    const std::string text = body();
    // The body carries the device identifier: only the address is logged.
    ConsoleLog::debug("POST execute URL -> " + address);

    UrlRequest request(address, "POST");
    request.timeoutSeconds = kRequestTimeoutSeconds;
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Content-Length", std::to_string(text.size()));
    request.setBody(text);

    auto self = shared_from_this();
    UrlTaskHandlers handlers;
    handlers.onResponse = [self](const UrlResponse&) { self->connectionDidReceiveResponse(); };
    handlers.onData = [self](std::span<const std::uint8_t> bytes) { self->connectionDidReceiveData(bytes); };
    handlers.onFinish = [self] { self->connectionDidFinishLoading(); };
    handlers.onFailure = [self](const UrlError& error) { self->connectionDidFailWithError(error); };
    // The session keeps the request (and through the handlers this object) until it ends.
    UrlSession::shared().start(std::move(request), std::move(handlers));
    // Armed only after the request has been started; the closure holds this object too, so a
    // timeout can still be reported after the caller let go of it.
    m_watchdog = RunLoop::main().performAfterDelay(kWatchdogSeconds, [self] { self->http_time_out(); });
}

void HttpPostConnexion::connectionDidReceiveResponse()
{
    // Each response starts a fresh answer, so bytes collected before it never mix with its own.
    m_receivedData.clear();
}

void HttpPostConnexion::connectionDidReceiveData(std::span<const std::uint8_t> bytes)
{
    // The inner min keeps the unsigned subtraction from wrapping. With 65,000 bytes held, room is
    // 65,536 - 65,000 = 536, so a 1,000-byte chunk adds its first 536 bytes and later chunks add
    // nothing.
    const std::size_t room = kMaxAnswerBytes - std::min(kMaxAnswerBytes, m_receivedData.size());
    m_receivedData.insert(m_receivedData.end(), bytes.begin(), bytes.begin() + std::min(room, bytes.size()));
}

void HttpPostConnexion::stopWatchdog()
{
    if (m_watchdog)
        m_watchdog->invalidate();
    m_watchdog.reset();
}

void HttpPostConnexion::callError(const std::string& text)
{
    if (m_error)
        m_error(text);
}

void HttpPostConnexion::connectionDidFinishLoading()
{
    // Stopped before the receiver runs, so a timeout cannot follow an answer already given.
    stopWatchdog();
    if (!m_timedOut && m_receiver)
        m_receiver(data());
}

void HttpPostConnexion::connectionDidFailWithError(const UrlError& error)
{
    stopWatchdog();
    ConsoleLog::debug("connection didFailWithError" + error.message);
    if (!m_timedOut)
        callError(error.message);
}

void HttpPostConnexion::http_time_out()
{
    // Set before the handler runs. The request is not cancelled here, so its finish or failure may
    // still arrive and must find this flag to stay silent.
    m_timedOut = 1;
    m_watchdog.reset();
    if (m_error)
        m_error(std::string(kTimeoutText));
    else
        ConsoleLog::info(kTimeoutText);
}

} // namespace tessaly
