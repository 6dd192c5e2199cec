#include "ui/ResourcePaths.h"

#include "foundation/Bundle.h"
#include "foundation/FileUtils.h"

namespace tessaly {

namespace {

std::vector<std::filesystem::path>& folderList()
{
    static std::vector<std::filesystem::path> list;
    return list;
}

} // namespace

void ResourcePaths::setFolders(std::vector<std::filesystem::path> folders)
{
    folderList() = std::move(folders);
}

void ResourcePaths::addFolder(std::filesystem::path folder)
{
    folderList().push_back(std::move(folder));
}

const std::vector<std::filesystem::path>& ResourcePaths::folders()
{
    return folderList();
}

std::optional<std::filesystem::path> ResourcePaths::find(std::string_view name)
{
    auto folders = folderList();
    if (auto bundle = Bundle::mainBundle(); bundle && !bundle->resourcePath().empty())
        folders.push_back(bundle->resourcePath());
    for (const auto& folder : folders) {
        auto joined = safeJoin(folder, name);
        if (!joined)
            return std::nullopt;
        // A link planted in a cache folder is passed over, never followed: the next folder's own
        // file (the shipped one) is taken instead.
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(*joined, ec)))
            return *joined;
    }
    return std::nullopt;
}

} // namespace tessaly
