#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The disk cache of downloaded content: the folder "ImageCacheFolder" in the caches folder of the
// current application home. A file is named after its address's path with every "/" made "_":
// host and query never enter the name, so every version of one path shares one file (the
// bootstrap's local-text copies and the text-version wipe rely on that). Plain copies, no index,
// no size limit. Files are written whole (temporary file, then rename) but not flushed to disk:
// the stream manager takes an empty file, all a power loss can leave, for a failed try and
// downloads it again. Main thread only.
class ImageCache {
public:
    static constexpr std::string_view kFolderName = "ImageCacheFolder";
    // Entries older than this are removed by removeOldImages.
    static constexpr double kMaxAgeSeconds = 864000;

    static ImageCache& sharedImageCache();

    // The folder of the current home.
    std::filesystem::path getCacheDirectoryName() const;
    // "http://host/img/a.png?v=3" gives "_img_a.png"; an address without a path gives "".
    static std::string getModifiedString(std::string_view address);
    // The file of a cache name inside the folder; none for a name that could leave it.
    std::optional<std::filesystem::path> getFileNameForKey(std::string_view fileName) const;

    bool hasImageDataWithKey(std::string_view address) const;
    bool imageExistsInDisk(std::string_view address) const { return hasImageDataWithKey(address); }
    std::optional<std::vector<std::uint8_t>> imageDataForKey(std::string_view address) const;
    // Writes non-empty bytes under the address's name (creating the folder when needed).
    Status storeData(std::span<const std::uint8_t> bytes, std::string_view address);
    void deleteData(std::string_view address);

    void removeAllImages();
    void removeOldImages();
    std::size_t countImagesInDisk() const;

private:
    std::optional<std::filesystem::path> fileFor(std::string_view address) const;
};

} // namespace tessaly
