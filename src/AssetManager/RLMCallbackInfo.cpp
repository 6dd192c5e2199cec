/*
 * Receives the answer to one picture request and hands the picture to the view and the delegate.
 * Either callback clears m_waitingOn and plans cleanup for later; a cleanup that comes before the
 * answer withdraws the callbacks from the manager.
 */
#include "AssetManager/RLMCallbackInfo.h"

#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceLoadImageDelegate.h"
#include "AssetManager/ResourceStreamManager.h"
#include "foundation/RunLoop.h"
#include "server/Logger/TraceLog.h"
#include "ui/ImageView.h"

#include <utility>

namespace tessaly {

std::shared_ptr<RLMCallbackInfo> RLMCallbackInfo::create()
{
    std::shared_ptr<RLMCallbackInfo> info(new RLMCallbackInfo());
    info->m_self = info;
    info->m_success.target = info;
    // The selectors capture a raw pointer: a shared one, stored inside the object itself, would
    // form a cycle that cleanup does not break.
    info->m_success.selector = [raw = info.get()](ResourceLoadDescriptor& d) { raw->onArtLoadedCallbackSuccess(d); };
    info->m_failure.target = info;
    info->m_failure.selector = [raw = info.get()](ResourceLoadDescriptor& d) { raw->onArtLoadedCallbackFailed(d); };
    return info;
}

RLMCallbackInfo::~RLMCallbackInfo() = default;

void RLMCallbackInfo::waitOn(ResourceStreamManager& manager, const std::string& key)
{
    m_waitingOn = &manager;
    m_key = key;
}

void RLMCallbackInfo::onArtLoadedCallbackSuccess(ResourceLoadDescriptor& descriptor)
{
    m_waitingOn = nullptr; // the descriptor has let go of the callbacks before calling
    if (imageView) {
        imageView->setImage(descriptor.fetchUIImage());
        imageView->setHidden(false);
    }
    if (auto listener = delegate.lock())
        listener->getImage(descriptor.fetchUIImage());
    cleanupSoon();
}

// The view keeps what it shows and the delegate is not called.
void RLMCallbackInfo::onArtLoadedCallbackFailed(ResourceLoadDescriptor& descriptor)
{
    m_waitingOn = nullptr;
    TRACE_LINE(kTraceErr, "RLMCallbackInfo:onArtLoadedCallbackFailed: for URL {}", UrlString);
    cleanupSoon();
}

void RLMCallbackInfo::cleanupSoon()
{
    // The delay lets the running callback return before the object may end; the weak pointer
    // allows for a cleanup made in between.
    std::weak_ptr<RLMCallbackInfo> weak = weak_from_this();
    RunLoop::main().performAfterDelay(0, [weak] {
        if (auto info = weak.lock())
            info->cleanup();
    });
}

void RLMCallbackInfo::cleanup()
{
    // The pointer is cleared before the call, so a second cleanup does not unregister again.
    if (ResourceStreamManager* manager = std::exchange(m_waitingOn, nullptr))
        manager->unregisterForUpdates(m_key, &m_success, &m_failure);
    m_self.reset(); // last: it may end this object
}

} // namespace tessaly
