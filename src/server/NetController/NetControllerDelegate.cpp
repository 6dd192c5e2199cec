#include "server/NetController/NetControllerDelegate.h"

#include "foundation/ConsoleLog.h"
#include "foundation/UrlSession.h"
#include "server/NetController/NetController.h"

#include <fmt/format.h>

namespace tessaly {

NetControllerDelegate::NetControllerDelegate(
    std::weak_ptr<IResourceLoadDescriptor> descriptor, std::weak_ptr<NetController> controller)
    : _resourceLoadDescriptor(std::move(descriptor))
    , m_controller(std::move(controller))
{
}

NetControllerDelegate::~NetControllerDelegate()
{
    if (_urlConnection)
        _urlConnection->cancel();
}

void NetControllerDelegate::start(const std::string& url)
{
    std::weak_ptr<NetControllerDelegate> weakSelf = weak_from_this();
    UrlTaskHandlers handlers;
    handlers.onResponse = [weakSelf](const UrlResponse& response) {
        if (auto self = weakSelf.lock())
            self->didReceiveResponse(response);
    };
    handlers.onData = [weakSelf](std::span<const std::uint8_t> bytes) {
        if (auto self = weakSelf.lock())
            self->_imageData.insert(self->_imageData.end(), bytes.begin(), bytes.end());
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
    if (response.status >= 400) {
        ConsoleLog::warning(fmt::format("NET_CONTROLLER_DELEGATE: HTML error status returned : {}", response.status));
        _requestReceivedError = true;
    }
}

void NetControllerDelegate::didFinish()
{
    if (m_ended)
        return;
    m_ended = true;
    auto self = shared_from_this(); // the controller drops its reference below
    _urlConnection.reset();
    if (auto descriptor = _resourceLoadDescriptor.lock()) {
        if (_requestReceivedError)
            descriptor->onLoadFailure(_requestWasCancelled);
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
        descriptor->onLoadFailure(false);
    if (auto controller = m_controller.lock())
        controller->resourceLoadCompleteOrFailed(this);
}

} // namespace tessaly
