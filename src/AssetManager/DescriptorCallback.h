#pragma once

#include <functional>
#include <memory>

namespace tessaly {

class ResourceLoadDescriptor;

// The asset pipeline's target/selector record: the selector hears the finished descriptor. The
// target is held weakly and kept alive for the call; a record whose target has gone is dropped
// without a call. Records are handed around by address, which is their identity.
struct DescriptorCallback {
    std::weak_ptr<void> target;
    std::function<void(ResourceLoadDescriptor&)> selector;

    // Answers whether the selector ran.
    bool invoke(ResourceLoadDescriptor& descriptor) const
    {
        auto hold = target.lock();
        if (!hold || !selector)
            return false;
        selector(descriptor);
        return true;
    }
};

} // namespace tessaly
