#pragma once

#include "AssetManager/DescriptorCallback.h"

#include <memory>
#include <string>

namespace tessaly {

class ImageView;
class ResourceLoadDescriptor;
class ResourceLoadImageDelegate;

// One picture request of the load mediator: the view and/or delegate that receive the picture.
// It keeps itself alive from its creation until its load has ended, and lets go in the next turn
// of the run loop after answering.
class RLMCallbackInfo : public std::enable_shared_from_this<RLMCallbackInfo> {
public:
    static std::shared_ptr<RLMCallbackInfo> create();
    ~RLMCallbackInfo();
    RLMCallbackInfo(const RLMCallbackInfo&) = delete;
    RLMCallbackInfo& operator=(const RLMCallbackInfo&) = delete;

    std::shared_ptr<ImageView> imageView;
    std::string UrlString;
    // Not owned; the caller may clear it when it goes away.
    std::weak_ptr<ResourceLoadImageDelegate> delegate;

    DescriptorCallback* nonBuildingArtLoadedCallbackSuccess() { return &m_success; }
    DescriptorCallback* nonBuildingArtLoadedCallbackFailure() { return &m_failure; }

    void onArtLoadedCallbackSuccess(ResourceLoadDescriptor& descriptor);
    void onArtLoadedCallbackFailed(ResourceLoadDescriptor& descriptor);
    // Lets go of the object's hold on itself.
    void cleanup();
    bool isHeld() const { return m_self != nullptr; }

private:
    RLMCallbackInfo() = default;
    void cleanupSoon();

    std::shared_ptr<RLMCallbackInfo> m_self;
    DescriptorCallback m_success;
    DescriptorCallback m_failure;
};

} // namespace tessaly
