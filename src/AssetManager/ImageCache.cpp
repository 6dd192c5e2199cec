/*
 * Maps a download address to a flat file name and reads, writes or deletes that file in one cache
 * folder. Lookups by address go through fileFor, which reduces the address to a name and joins it
 * to the folder, so an address that yields no usable name counts as a miss when reading and as a
 * failure when storing. No file list is kept in memory: lookups and counts ask the file system
 * again.
 */
#include "AssetManager/ImageCache.h"

#include "foundation/ApplicationHome.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"

#include <chrono>
#include <system_error>

namespace tessaly {

namespace fs = std::filesystem;

ImageCache& ImageCache::sharedImageCache()
{
    static ImageCache cache;
    return cache;
}

fs::path ImageCache::getCacheDirectoryName() const
{
    return ApplicationHome::current()->cachesFolder() / std::string(kFolderName);
}

std::string ImageCache::getModifiedString(std::string_view address)
{
    // The query and fragment go first, so that a "://" or "/" inside a query is not taken for the
    // scheme or the path.
    std::string_view path = address.substr(0, address.find_first_of("?#"));
    // Without a scheme the whole text is the path: "img/a.png" gives "img_a.png".
    if (const std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const std::size_t slash = path.find('/');
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    return replaceAll(path, "/", "_");
}

std::optional<fs::path> ImageCache::getFileNameForKey(std::string_view fileName) const
{
    auto joined = safeJoin(getCacheDirectoryName(), fileName);
    if (!joined)
        return std::nullopt;
    return *joined;
}

std::optional<fs::path> ImageCache::fileFor(std::string_view address) const
{
    const std::string name = getModifiedString(address);
    if (name.empty())
        return std::nullopt;
    return getFileNameForKey(name);
}

bool ImageCache::hasImageDataWithKey(std::string_view address) const
{
    auto file = fileFor(address);
    return file && fileExists(*file);
}

std::optional<std::vector<std::uint8_t>> ImageCache::imageDataForKey(std::string_view address) const
{
    auto file = fileFor(address);
    if (!file)
        return std::nullopt;
    auto bytes = readFile(*file);
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

Status ImageCache::storeData(std::span<const std::uint8_t> bytes, std::string_view address)
{
    if (bytes.empty())
        return Status::failure("nothing to store");
    auto file = fileFor(address);
    if (!file)
        return Status::failure("no cache name for " + std::string(address));
    // Done at each store, because the folder follows the current home and may not exist there yet.
    if (Status created = createFolder(getCacheDirectoryName()); !created)
        return created;
    // The server hands the file out again, so the download never waits for the disk. An empty
    // file, all a power loss can leave of it, fails its try and is downloaded again.
    return writeFileAtomically(*file, bytes, WriteDurability::Renamed);
}

void ImageCache::deleteData(std::string_view address)
{
    if (auto file = fileFor(address))
        removePath(*file);
}

void ImageCache::removeAllImages()
{
    auto names = listFolder(getCacheDirectoryName());
    if (!names)
        return;
    for (const std::string& name : *names)
        removePath(getCacheDirectoryName() / name);
}

void ImageCache::removeOldImages()
{
    auto names = listFolder(getCacheDirectoryName());
    if (!names)
        return;
    // 864000 seconds are ten days. The limit uses the clock of last_write_time, so the two time
    // points compare directly.
    const auto limit = fs::file_time_type::clock::now()
        - std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::duration<double>(kMaxAgeSeconds));
    for (const std::string& name : *names) {
        std::error_code error;
        const fs::path path = getCacheDirectoryName() / name;
        const auto written = fs::last_write_time(path, error);
        // Age counts from the last write. A file whose time cannot be read, or that sits exactly
        // at the limit, is kept.
        if (!error && written < limit)
            removePath(path);
    }
}

std::size_t ImageCache::countImagesInDisk() const
{
    auto names = listFolder(getCacheDirectoryName());
    return names ? names->size() : 0;
}

} // namespace tessaly
