/*
 * Carries one download from request to a single ending, gathering the body in memory as it
 * arrives. The transfer ends by completing, failing, being cancelled or outgrowing the cap, and
 * `m_ended` lets just the first of these through. That ending drops the task, tells the descriptor
 * if it still exists, and last of all tells the controller, which may release this object.
 */
#include "server/NetController/NetControllerDelegate.h"

#include "foundation/ConsoleLog.h"
#include "foundation/UrlSession.h"
#include "server/NetController/NetController.h"

#include <fmt/format.h>

namespace tessaly {

NetControllerDelegate::NetControllerDelegate(
    std::weak_ptr<IResourceLoadDescriptor> descriptor, std::weak_ptr<NetController> controller, std::size_t maxBytes)
    : _resourceLoadDescriptor(std::move(descriptor))
    , m_maxBytes(maxBytes)
    , m_controller(std::move(controller))
{
}

NetControllerDelegate::~NetControllerDelegate()
{
    // Still set only if the transfer has not ended, since each ending resets it.
    if (_urlConnection)
        _urlConnection->cancel();
}

void NetControllerDelegate::start(const std::string& url)
{
    // Weak, so that the handlers don't keep this object alive; it must already be held by a
    // shared_ptr here.
    std::weak_ptr<NetControllerDelegate> weakSelf = weak_from_this();
    UrlTaskHandlers handlers;
    handlers.onResponse = [weakSelf](const UrlResponse& response) {
        if (auto self = weakSelf.lock())
            self->didReceiveResponse(response);
    };
    handlers.onData = [weakSelf](std::span<const std::uint8_t> bytes) {
        if (auto self = weakSelf.lock())
            self->didReceiveData(bytes);
    };
    handlers.onFinish = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->didFinish();
    };
    handlers.onFailure = [weakSelf](const UrlError& error) {
        if (auto self = weakSelf.lock())
            self->didFail(error);
    };
    _urlConnection = UrlSession::shared().start(UrlRequest(url), std::move(handlers));
}

void NetControllerDelegate::didReceiveResponse(const UrlResponse& response)
{
    // An error status only sets the flag: the body still arrives and counts towards the cap, and
    // `didFinish` then reports the failure.
    if (response.status >= 400) {
        ConsoleLog::warning(fmt::format("NET_CONTROLLER_DELEGATE: HTML error status returned : {}", response.status));
        _requestReceivedError = true;
    }
    const std::int64_t announced = response.expectedContentLength();
    // The sign is tested before the cast, as -1 would turn into a huge unsigned size and be
    // refused.
    if (announced > 0 && std::uint64_t(announced) > m_maxBytes)
        refuseTooLarge(std::uint64_t(announced));
}

void NetControllerDelegate::didReceiveData(std::span<const std::uint8_t> bytes)
{
    if (m_ended)
        return;
    // The held size never exceeds the cap, so the subtraction can't wrap. With a cap of 100 and 70
    // held, 30 bytes fit and 31 are refused.
    if (bytes.size() > m_maxBytes - _imageData.size()) {
        refuseTooLarge(std::uint64_t(_imageData.size()) + bytes.size());
        return;
    }
    _imageData.insert(_imageData.end(), bytes.begin(), bytes.end());
}

void NetControllerDelegate::refuseTooLarge(std::uint64_t bytes)
{
    // Whatever the server sends, no download holds more than the cap: the transfer stops here and
    // the asset fails as a whole, its partial bytes dropped.
    if (m_ended)
        return;
    m_ended = true;
    auto self = shared_from_this();
    // Copied before the task is reset, for the log line below.
    const std::string url = _urlConnection ? _urlConnection->request().url : std::string();
    if (_urlConnection)
        _urlConnection->cancel();
    _urlConnection.reset();
    ConsoleLog::warning(fmt::format(
        "NET_CONTROLLER_DELEGATE: {}: {} bytes or more is past the download cap of {} bytes", url, bytes, m_maxBytes));
    // Swapping with an empty vector frees the memory, where `clear()` would keep the capacity.
    std::vector<std::uint8_t>().swap(_imageData);
    if (auto descriptor = _resourceLoadDescriptor.lock())
        descriptor->onLoadFailure(LoadFailure::TooLarge);
    if (auto controller = m_controller.lock())
        controller->resourceLoadCompleteOrFailed(this);
}

void NetControllerDelegate::didFinish()
{
    if (m_ended)
        return;
    // Set before the calls out, so a `cancel()` made from the descriptor's callback returns at
    // once.
    m_ended = true;
    auto self = shared_from_this(); // the controller drops its reference below
    _urlConnection.reset();
    if (auto descriptor = _resourceLoadDescriptor.lock()) {
        if (_requestReceivedError)
            descriptor->onLoadFailure(_requestWasCancelled ? LoadFailure::Cancelled : LoadFailure::Failed);
        else
            descriptor->onLoadSuccess(std::move(_imageData));
    }
    _imageData.clear();
    if (auto controller = m_controller.lock())
        controller->resourceLoadCompleteOrFailed(this);
}

void NetControllerDelegate::cancel()
{
    if (m_ended)
        return;
    if (_urlConnection)
        _urlConnection->cancel();
    // Both flags are needed: `didFinish` looks at the second only when the first is set. A 404
    // cancelled midway therefore reports Cancelled.
    _requestReceivedError = true;
    _requestWasCancelled = true;
    didFinish();
}

void NetControllerDelegate::didFail(const UrlError& error)
{
    if (m_ended)
        return;
    m_ended = true;
    auto self = shared_from_this();
    _urlConnection.reset();
    ConsoleLog::warning("NET_CONTROLLER_DELEGATE: download failed: " + error.message);
    if (auto descriptor = _resourceLoadDescriptor.lock())
        descriptor->onLoadFailure(error.kind == UrlError::Kind::TimedOut ? LoadFailure::TimedOut : LoadFailure::Failed);
    if (auto controller = m_controller.lock())
        controller->resourceLoadCompleteOrFailed(this);
}

} // namespace tessaly
