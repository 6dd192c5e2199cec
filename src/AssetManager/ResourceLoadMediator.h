#pragma once

#include "server/assets/IImageViewStreamer.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class IStreamManagerOwner;
class ImageView;
class RLMCallbackInfo;
class ResourceLoadImageDelegate;
class ResourceStreamManager;

// The entry through which the user interface streams a picture by asset key into an image view
// or to a delegate, at class 1. The world keeps one and lets it go before its stream manager; each
// request asks the world for its stream manager. The requests still waiting or held when the
// mediator goes, or when withdrawAll is called at the end of a game, are withdrawn from their
// manager and let go.
class ResourceLoadMediator : public IImageViewStreamer {
public:
    // The world is not owned and must outlive the mediator (it owns it).
    explicit ResourceLoadMediator(const IStreamManagerOwner& world)
        : m_world(world)
    {
    }
    ~ResourceLoadMediator() override;
    ResourceLoadMediator(const ResourceLoadMediator&) = delete;
    ResourceLoadMediator& operator=(const ResourceLoadMediator&) = delete;

    // On success the view shows the picture and is unhidden; on failure it is left as it was.
    // An empty key or a missing view is refused (and reported).
    void streamToImageView(const std::string& url, std::shared_ptr<ImageView> imageView, bool isBuildingImage) override;
    // The delegate hears getImage on success; the returned object lets the caller clear it.
    std::shared_ptr<RLMCallbackInfo> streamImage(
        const std::string& url, std::weak_ptr<ResourceLoadImageDelegate> delegate);

    // Withdraws every request made so far that still waits for its picture or holds itself: no
    // view or delegate hears from it afterwards.
    void withdrawAll();
    // The requests made so far that are still alive (waiting, answered but not yet let go, or kept
    // by their caller).
    std::size_t liveRequestCount() const;

private:
    std::shared_ptr<RLMCallbackInfo> request(const std::string& url, std::shared_ptr<RLMCallbackInfo> info);

    const IStreamManagerOwner& m_world;
    std::vector<std::weak_ptr<RLMCallbackInfo>> m_requests;
};

} // namespace tessaly
