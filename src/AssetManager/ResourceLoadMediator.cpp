#include "AssetManager/ResourceLoadMediator.h"

#include "AssetManager/IStreamManagerOwner.h"
#include "AssetManager/RLMCallbackInfo.h"
#include "AssetManager/ResourceStreamManager.h"
#include "server/Logger/TraceLog.h"
#include "ui/ImageView.h"

namespace tessaly {

std::shared_ptr<RLMCallbackInfo> ResourceLoadMediator::request(
    const std::string& url, std::shared_ptr<RLMCallbackInfo> info)
{
    ResourceStreamManager* manager = m_world.getResourceManager();
    if (!manager) {
        TRACE_LINE(kTraceErr, "no resource stream manager for {}", url);
        info->cleanup();
        return info;
    }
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
        return nullptr;
    }
    auto info = RLMCallbackInfo::create();
    info->delegate = std::move(delegate);
    info->UrlString = url;
    return request(url, std::move(info));
}

} // namespace tessaly
