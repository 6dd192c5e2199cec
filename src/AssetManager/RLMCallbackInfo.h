#pragma once

#include "AssetManager/DescriptorCallback.h"

#include <memory>
#include <string>

namespace tessaly {

class ImageView;
class ResourceLoadDescriptor;
class ResourceLoadImageDelegate;
class ResourceStreamManager;

// One picture request of the load mediator: the view and/or delegate that receive the picture.
// It keeps itself alive from its creation until its load has ended, and lets go in the next turn
// of the run loop after answering. The stream manager keeps its callbacks by address, so a request
// is withdrawn from the manager (cleanup) before it may go: the mediator withdraws the requests it
// made when it goes or when the game ends, so none outlives the manager or the game holding itself.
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
    // Withdraws the request from the stream manager it still waits on, then lets go of the object's
    // hold on itself (which may be the last). Safe at any time and more than once.
    void cleanup();
    bool isHeld() const { return m_self != nullptr; }

private:
    friend class ResourceLoadMediator;

    RLMCallbackInfo() = default;
    void cleanupSoon();
    // Called by the mediator as it hands the callbacks to `manager` under `key`.
    void waitOn(ResourceStreamManager& manager, const std::string& key);

    std::shared_ptr<RLMCallbackInfo> m_self;
    // The manager holding this request's callbacks until it answers or the request is withdrawn.
    ResourceStreamManager* m_waitingOn = nullptr;
    std::string m_key;
    DescriptorCallback m_success;
    DescriptorCallback m_failure;
};

} // namespace tessaly
