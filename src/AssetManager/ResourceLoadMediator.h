#pragma once

#include "AssetManager/IImageViewStreamer.h"

#include <memory>
#include <string>

namespace tessaly {

class ImageView;
class RLMCallbackInfo;
class ResourceLoadImageDelegate;
class ResourceStreamManager;

// The entry through which the user interface streams a picture by asset key into an image view
// or to a delegate, at class 1. The world keeps one, made with its stream manager.
class ResourceLoadMediator : public IImageViewStreamer {
public:
    explicit ResourceLoadMediator(ResourceStreamManager* manager = nullptr)
        : m_manager(manager)
    {
    }
    void setResourceStreamManager(ResourceStreamManager* manager) { m_manager = manager; }

    // On success the view shows the picture and is unhidden; on failure it is left as it was.
    // An empty key or a missing view is refused (and reported).
    void streamToImageView(const std::string& url, std::shared_ptr<ImageView> imageView, bool isBuildingImage) override;
    // The delegate hears getImage on success; the returned object lets the caller clear it.
    std::shared_ptr<RLMCallbackInfo> streamImage(
        const std::string& url, std::weak_ptr<ResourceLoadImageDelegate> delegate);

private:
    std::shared_ptr<RLMCallbackInfo> request(const std::string& url, std::shared_ptr<RLMCallbackInfo> info);

    ResourceStreamManager* m_manager;
};

} // namespace tessaly
