#pragma once

#include "Value.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The application's read-only resources: the build's resources/ folder, given at start, with
// its Info.plist. Resources are found by name and type inside that folder only.
class Bundle {
public:
    // Reads resources/Info.plist; a missing or unreadable one is reported and reads as empty.
    explicit Bundle(std::filesystem::path resourceFolder);
    // Resources of a folder that carries no Info.plist, with the Info.plist values given (tools
    // that run the game's pipeline over a content folder).
    Bundle(std::filesystem::path resourceFolder, Value info);

    const std::filesystem::path& resourcePath() const { return m_resourcePath; }
    const Value& infoDictionary() const { return m_info; }
    // nullptr when the key is absent.
    const Value* objectForInfoDictionaryKey(std::string_view key) const;
    // The Info.plist string (or number's text) under the key; empty when absent.
    std::string infoString(std::string_view key) const;

    // resources/[folder/]name.type when it exists. `type` may be empty (the name then carries
    // any extension) and may start with a dot. Names that would leave the folder find nothing.
    std::optional<std::filesystem::path> pathForResource(
        std::string_view name, std::string_view type, std::string_view folder = {}) const;

    // The bundle in use; until one is installed, an empty bundle that finds nothing.
    static std::shared_ptr<Bundle> mainBundle();
    static std::shared_ptr<Bundle> install(std::shared_ptr<Bundle> bundle);

private:
    std::filesystem::path m_resourcePath;
    Value m_info;
};

} // namespace tessaly
