/*
 * Turns a picture request from the interface into one RLMCallbackInfo that carries the view or
 * delegate, and hands its callback pair to the world's stream manager. Both public entries fill
 * such an object and pass it to request, which records it weakly, tells it what it waits on and
 * only then starts the stream. Through that weak list withdrawAll, also run by the destructor,
 * cleans up the requests still alive.
 */
#include "AssetManager/ResourceLoadMediator.h"

#include "AssetManager/IStreamManagerOwner.h"
#include "AssetManager/RLMCallbackInfo.h"
#include "AssetManager/ResourceStreamManager.h"
#include "server/Logger/TraceLog.h"
#include "ui/ImageView.h"

#include <algorithm>
#include <utility>

namespace tessaly {

ResourceLoadMediator::~ResourceLoadMediator()
{
    withdrawAll();
}

void ResourceLoadMediator::withdrawAll()
{
    // The list is emptied before the first cleanup runs, so this loop never walks a list that is
    // being changed.
    for (const auto& request : std::exchange(m_requests, {})) {
        if (auto info = request.lock())
            info->cleanup();
    }
}

std::size_t ResourceLoadMediator::liveRequestCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_requests.begin(), m_requests.end(), [](const auto& request) { return !request.expired(); }));
}

std::shared_ptr<RLMCallbackInfo> ResourceLoadMediator::request(
    const std::string& url, std::shared_ptr<RLMCallbackInfo> info)
{
    ResourceStreamManager* manager = m_world.getResourceManager();
    if (!manager) {
        TRACE_LINE(kTraceErr, "no resource stream manager for {}", url);
        info->cleanup();
        return info;
    }
    // Dead entries are swept on each new request and may linger in between, so liveRequestCount
    // counts instead of taking the size.
    std::erase_if(m_requests, [](const auto& request) { return request.expired(); });
    m_requests.push_back(info);
    info->waitOn(*manager, url);
    manager->stream(url, IResourceStream::kClassNow, false, info->nonBuildingArtLoadedCallbackSuccess(),
        info->nonBuildingArtLoadedCallbackFailure());
    return info;
}

void ResourceLoadMediator::streamToImageView(
    const std::string& url, std::shared_ptr<ImageView> imageView, bool isBuildingImage)
{
    if (url.empty()) {
        TRACE_LINE(kTraceErr, "url is empty");
        return;
    }
    if (!imageView) {
        TRACE_LINE(kTraceErr, "ImageView is NULL");
        return;
    }
    TRACE_LINE(kTraceVerb, "url={} isBuildingImage={}", url, isBuildingImage);
    auto info = RLMCallbackInfo::create();
    info->imageView = std::move(imageView);
    info->UrlString = url;
    request(url, std::move(info));
}

std::shared_ptr<RLMCallbackInfo> ResourceLoadMediator::streamImage(
    const std::string& url, std::weak_ptr<ResourceLoadImageDelegate> delegate)
{
    if (url.empty()) {
        TRACE_LINE(kTraceErr, "url is empty");
        // Null means an empty key; without a manager the caller gets an object that has already
        // been cleaned up.
        return nullptr;
    }
    auto info = RLMCallbackInfo::create();
    info->delegate = std::move(delegate);
    info->UrlString = url;
    return request(url, std::move(info));
}

} // namespace tessaly
