#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The on-device cache of the localised text files, under the caches folder: the downloaded
// content lives in "ImageCacheFolder" (named after each address's path, "/" made "_"), and the
// marker folder "xmlVersion" holds one subfolder named after the text version cached. File-system
// errors are ignored (traced); names built from outside text never leave the cache folder.
class TextCache {
public:
    static constexpr const char* kFolderName = "ImageCacheFolder";
    static constexpr const char* kVersionFolderName = "xmlVersion";
    static constexpr const char* kCatalogFileName = "game_static_catalogAssets.xml";

    explicit TextCache(std::filesystem::path cachesFolder);
    // On the current application home's caches folder.
    static TextCache current();

    std::filesystem::path getCacheDirectoryName() const { return m_caches / kFolderName; }
    std::filesystem::path versionFolder() const { return m_caches / kVersionFolderName; }

    // Removes every item below the cache folder whose relative path ends in ".xml".
    void delete_cache_xml() const;
    // Local-content mode: copies the catalogue and the fifteen bundled text files of the
    // language folder ("zh_cn/", otherwise the "zh_tw" files) from `resourceFolder` into the cache
    // under the names the content address `cdnBaseURL` gives them. Existing copies stay.
    void copyToCache(const std::filesystem::path& resourceFolder, std::string_view cdnBaseURL,
        std::string_view languageFolder) const;
    // Normal mode: records `version`; a higher version than the one recorded discards the
    // cached ".xml" files once.
    void check_xml_version(std::int32_t version) const;

    // The bundled copies' names for a language folder ("catalog_xml_zh_cn_text_manager_ui.xml" ...).
    static std::vector<std::string> resourceNames(std::string_view languageFolder);
    // The path of the content base address with "/" made "_", then "_": "/static/content" gives
    // "_static_content_".
    static std::string cachePrefix(std::string_view cdnBaseURL);

private:
    std::filesystem::path m_caches;
};

} // namespace tessaly
