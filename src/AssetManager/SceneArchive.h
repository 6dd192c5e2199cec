#pragma once

#include "foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tessaly {

// Unpacks a scene archive (zip) into a folder, refusing anything that could write outside it:
// entries whose names are absolute, hold "..", a backslash or a drive letter, and links. The
// bytes written are counted while extracting (the archive's own size fields are not trusted)
// and the unpack fails once they pass the limit. A failed unpack may leave part of the archive
// in the target; the caller removes the folder.
class SceneArchive {
public:
    struct Limits {
        std::uint64_t maxUnpackedBytes = std::uint64_t { 64 } << 20;
        std::size_t maxEntries = 10000;
    };

    // An archive file, extracted into `target` (created with its parents), overwriting.
    static Status unzip(
        const std::filesystem::path& archive, const std::filesystem::path& target, const Limits& limits);
    // The same for an archive held in memory.
    static Status unzipBytes(
        std::span<const std::uint8_t> archive, const std::filesystem::path& target, const Limits& limits);

    // Why an entry name is refused; success for a name that stays inside the target.
    static Status checkEntryName(std::string_view name);
    // Scene names name folders: [A-Za-z0-9_-][A-Za-z0-9_.-]{0,127}.
    static bool isValidSceneName(std::string_view name);
};

} // namespace tessaly
