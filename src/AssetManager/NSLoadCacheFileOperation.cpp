/*
 * Looks the address up in the shared disk cache only when the operation runs, so a file removed
 * after queuing yields no bytes and the try fails.
 */
#include "AssetManager/NSLoadCacheFileOperation.h"

#include "AssetManager/ImageCache.h"

namespace tessaly {

NSLoadCacheFileOperation::NSLoadCacheFileOperation(
    std::weak_ptr<ResourceLoadDescriptor> descriptor, std::string resourceFileName)
    : ResourceFileOperation(std::move(descriptor))
    , _resourceFileName(std::move(resourceFileName))
{
}

std::optional<std::vector<std::uint8_t>> NSLoadCacheFileOperation::read()
{
    return ImageCache::sharedImageCache().imageDataForKey(_resourceFileName);
}

} // namespace tessaly
