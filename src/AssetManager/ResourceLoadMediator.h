#pragma once

#include "server/assets/IImageViewStreamer.h"

#include <memory>
#include <string>

namespace tessaly {

class IStreamManagerOwner;
class ImageView;
class RLMCallbackInfo;
class ResourceLoadImageDelegate;
class ResourceStreamManager;

// The entry through which the user interface streams a picture by asset key into an image view
// or to a delegate, at class 1. The world keeps one; each request asks the world for its stream
// manager.
class ResourceLoadMediator : public IImageViewStreamer {
public:
    // The world is not owned and must outlive the mediator (it owns it).
    explicit ResourceLoadMediator(const IStreamManagerOwner& world)
        : m_world(world)
    {
    }

    // On success the view shows the picture and is unhidden; on failure it is left as it was.
    // An empty key or a missing view is refused (and reported).
    void streamToImageView(const std::string& url, std::shared_ptr<ImageView> imageView, bool isBuildingImage) override;
    // The delegate hears getImage on success; the returned object lets the caller clear it.
    std::shared_ptr<RLMCallbackInfo> streamImage(
        const std::string& url, std::weak_ptr<ResourceLoadImageDelegate> delegate);

private:
    std::shared_ptr<RLMCallbackInfo> request(const std::string& url, std::shared_ptr<RLMCallbackInfo> info);

    const IStreamManagerOwner& m_world;
};

} // namespace tessaly
