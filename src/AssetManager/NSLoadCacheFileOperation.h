#pragma once

#include "AssetManager/ResourceFileOperation.h"

#include <string>

namespace tessaly {

// Reads a downloaded file back from the disk cache by its address.
class NSLoadCacheFileOperation final : public ResourceFileOperation {
public:
    NSLoadCacheFileOperation(std::weak_ptr<ResourceLoadDescriptor> descriptor, std::string resourceFileName);

    const std::string& resourceFileName() const { return _resourceFileName; }

protected:
    std::optional<std::vector<std::uint8_t>> read() override;

private:
    std::string _resourceFileName; // the address
};

} // namespace tessaly
