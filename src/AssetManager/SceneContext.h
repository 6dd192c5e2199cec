#pragma once

#include <atomic>
#include <filesystem>
#include <string>

namespace tessaly {

// One scene-archive request in flight. The unpack thread reads the strings (set before it
// starts) and writes only the state; the main thread compares the state (2 or more: busy).
struct SceneContext {
    enum State : int { Created = 0, Requested = 1, ArchivePresent = 2, Unpacking = 3, Failed = 4, Unpacked = 5 };

    SceneContext(std::string sceneName, std::string key, std::filesystem::path archive, int initialState)
        : name(std::move(sceneName))
        , url(std::move(key))
        , archiveFilePath(std::move(archive))
        , state(initialState)
    {
    }

    std::string name;
    std::string url; // the asset key, also the key under which the download is reported
    std::filesystem::path archiveFilePath;
    std::string srcUrl; // the chosen source address, or "FromBundle"
    std::atomic<int> state;
};

} // namespace tessaly
