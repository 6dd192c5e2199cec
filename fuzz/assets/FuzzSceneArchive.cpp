// A scene archive from arbitrary bytes, unpacked into a private folder: the unpack must end
// (success or failure) without writing anything beside that folder.
#include "AssetManager/SceneArchive.h"
#include "foundation/FileUtils.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace {

namespace fs = std::filesystem;

// Made on first use, removed when the fuzzer exits.
struct WorkFolder {
    fs::path path = fs::temp_directory_path() / ("tessaly-fuzz-scene-" + std::to_string(::getpid()));
    WorkFolder() { fs::create_directories(path); }
    ~WorkFolder() { tessaly::removePath(path); }
};

const fs::path& workFolder()
{
    static const WorkFolder folder;
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& root = workFolder();
    const fs::path target = root / "scene";
    tessaly::SceneArchive::Limits limits;
    limits.maxUnpackedBytes = 1 << 20;
    limits.maxEntries = 64;
    (void)tessaly::SceneArchive::unzipBytes(std::span<const std::uint8_t>(data, size), target, limits);
    auto names = tessaly::listFolder(root);
    if (names) {
        for (const auto& name : *names) {
            if (name != "scene")
                std::abort(); // something was written beside the scene's folder
        }
    }
    tessaly::removePath(target);
    return 0;
}
