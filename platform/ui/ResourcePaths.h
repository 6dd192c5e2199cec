#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaly {

// Where resources are found by name (images, layouts): the folders set here in order, then the
// main bundle's resource folder. Names may hold "/" parts but never leave their folder.
class ResourcePaths {
public:
    static void setFolders(std::vector<std::filesystem::path> folders);
    static void addFolder(std::filesystem::path folder);
    static const std::vector<std::filesystem::path>& folders();

    // The first folder holding `name` as a regular file of its own (a symbolic link is no such
    // file); nothing for an unsafe or absent name.
    static std::optional<std::filesystem::path> find(std::string_view name);
};

} // namespace tessaly
