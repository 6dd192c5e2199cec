#include "AssetManager/RLMCallbackInfo.h"

#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceLoadImageDelegate.h"
#include "foundation/RunLoop.h"
#include "server/Logger/TraceLog.h"
#include "ui/ImageView.h"

namespace tessaly {

std::shared_ptr<RLMCallbackInfo> RLMCallbackInfo::create()
{
    std::shared_ptr<RLMCallbackInfo> info(new RLMCallbackInfo());
    info->m_self = info;
    info->m_success.target = info;
    info->m_success.selector = [raw = info.get()](ResourceLoadDescriptor& d) { raw->onArtLoadedCallbackSuccess(d); };
    info->m_failure.target = info;
    info->m_failure.selector = [raw = info.get()](ResourceLoadDescriptor& d) { raw->onArtLoadedCallbackFailed(d); };
    return info;
}

RLMCallbackInfo::~RLMCallbackInfo() = default;

void RLMCallbackInfo::onArtLoadedCallbackSuccess(ResourceLoadDescriptor& descriptor)
{
    if (imageView) {
        imageView->setImage(descriptor.fetchUIImage());
        imageView->setHidden(false);
    }
    if (auto listener = delegate.lock())
        listener->getImage(descriptor.fetchUIImage());
    cleanupSoon();
}

void RLMCallbackInfo::onArtLoadedCallbackFailed(ResourceLoadDescriptor& descriptor)
{
    TRACE_LINE(kTraceErr, "RLMCallbackInfo:onArtLoadedCallbackFailed: for URL {}", UrlString);
    cleanupSoon();
}

void RLMCallbackInfo::cleanupSoon()
{
    std::weak_ptr<RLMCallbackInfo> weak = weak_from_this();
    RunLoop::main().performAfterDelay(0, [weak] {
        if (auto info = weak.lock())
            info->cleanup();
    });
}

void RLMCallbackInfo::cleanup()
{
    m_self.reset();
}

} // namespace tessaly
