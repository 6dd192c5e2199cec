#pragma once

#include "server/NetController/IResourceLoadDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

class NetController;
class UrlTask;
struct UrlError;
struct UrlResponse;

// One content download of the asset pipeline: a plain GET whose bytes go to the descriptor,
// or a failure (an HTTP status of 400 or more, a lost connection, a time-out, a body past the
// download cap, a cancel) with its reason. Leaves its controller's running list when it ends.
// Main thread only.
class NetControllerDelegate : public std::enable_shared_from_this<NetControllerDelegate> {
public:
    // `maxBytes`: the largest body taken; one announced or grown past it fails the download.
    NetControllerDelegate(std::weak_ptr<IResourceLoadDescriptor> descriptor, std::weak_ptr<NetController> controller,
        std::size_t maxBytes);
    ~NetControllerDelegate();

    void start(const std::string& url);
    // Stops the transfer and reports a cancelled failure.
    void cancel();

    bool requestReceivedError() const { return _requestReceivedError; }
    bool requestWasCancelled() const { return _requestWasCancelled; }

private:
    void didReceiveResponse(const UrlResponse& response);
    void didReceiveData(std::span<const std::uint8_t> bytes);
    void didFinish();
    void didFail(const UrlError& error);
    void refuseTooLarge(std::uint64_t bytes);

    std::weak_ptr<IResourceLoadDescriptor> _resourceLoadDescriptor; // not owned
    std::vector<std::uint8_t> _imageData;
    bool _requestReceivedError = false;
    bool _requestWasCancelled = false;
    std::size_t m_maxBytes;
    std::shared_ptr<UrlTask> _urlConnection;
    std::weak_ptr<NetController> m_controller;
    bool m_ended = false;
};

} // namespace tessaly
