#pragma once

#include "AssetManager/ResourceFileOperation.h"

#include <string>

namespace tessaly {

// Reads a file of the application's resources. A path is flattened to one file name, every "/"
// made "_" ("a/b.png" reads the resource "a_b.png"); the resources folder is never left.
class NSLoadBundleFileOperation final : public ResourceFileOperation {
public:
    static std::shared_ptr<NSLoadBundleFileOperation> initWithName(
        std::string fileName, std::weak_ptr<ResourceLoadDescriptor> descriptor);
    static std::shared_ptr<NSLoadBundleFileOperation> initWithPath(
        const std::string& path, std::weak_ptr<ResourceLoadDescriptor> descriptor);

    const std::string& fileName() const { return _pFilename; }

protected:
    std::optional<std::vector<std::uint8_t>> read() override;

private:
    NSLoadBundleFileOperation(std::weak_ptr<ResourceLoadDescriptor> descriptor, std::string fileName);

    std::string _pFilename;
};

} // namespace tessaly
