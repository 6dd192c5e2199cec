/*
 * Finds a resource by its flattened name and reads it for a load descriptor. The base class's
 * start calls read and passes the result on through done. A name found nowhere and a file that
 * cannot be read both end as no bytes, which the descriptor receives as a failed load.
 */
#include "AssetManager/NSLoadBundleFileOperation.h"

#include "ui/ResourcePaths.h"

#include "foundation/Bundle.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"

namespace tessaly {

NSLoadBundleFileOperation::NSLoadBundleFileOperation(
    std::weak_ptr<ResourceLoadDescriptor> descriptor, std::string fileName)
    : ResourceFileOperation(std::move(descriptor))
    , _pFilename(std::move(fileName))
{
}

std::shared_ptr<NSLoadBundleFileOperation> NSLoadBundleFileOperation::initWithName(
    std::string fileName, std::weak_ptr<ResourceLoadDescriptor> descriptor)
{
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<NSLoadBundleFileOperation>(
        new NSLoadBundleFileOperation(std::move(descriptor), std::move(fileName)));
}

std::shared_ptr<NSLoadBundleFileOperation> NSLoadBundleFileOperation::initWithPath(
    const std::string& path, std::weak_ptr<ResourceLoadDescriptor> descriptor)
{
    return initWithName(replaceAll(path, "/", "_"), std::move(descriptor));
}

std::optional<std::vector<std::uint8_t>> NSLoadBundleFileOperation::read()
{
    // The name without its extension and the extension as the type.
    const std::size_t dot = _pFilename.rfind('.');
    // Split at the last dot: "a.b.png" gives "a.b" and "png", while "readme" keeps its name and
    // gets an empty type.
    const std::string stem = dot == std::string::npos ? _pFilename : _pFilename.substr(0, dot);
    const std::string type = dot == std::string::npos ? std::string() : _pFilename.substr(dot + 1);
    std::optional<std::filesystem::path> path;
    // A name such as ".png" has an empty stem; both lookups are skipped and the read yields
    // nothing.
    if (!stem.empty())
        path = Bundle::mainBundle()->pathForResource(stem, type);
    // The pictures the content generator draws for the bundle sit in a resource folder.
    if (!path && !stem.empty())
        path = ResourcePaths::find(_pFilename);
    TRACE_LINE(kTraceInfo, "NSLoadBundleFileOperation: - bundle file path is {}, filename used was {}",
        path ? path->string() : std::string(), _pFilename);
    if (!path)
        return std::nullopt;
    auto bytes = readFile(*path);
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

} // namespace tessaly
