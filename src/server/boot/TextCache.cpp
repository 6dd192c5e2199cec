/*
 * Keeps the cached text files in step with the content in use. The two public routes are separate:
 * copyToCache fills the cache from bundled files, while check_xml_version compares a version
 * number with the name of a marker folder and empties the cache of texts through delete_cache_xml
 * when the number has risen. The object holds nothing but the caches path; all state is on disk,
 * so any instance on the same path sees the same cache.
 */
#include "server/boot/TextCache.h"

#include "foundation/ApplicationHome.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr std::string_view kCategories[] = { "ui", "decorations", "iso", "scenes", "missions", "interactive_tutorial",
    "hog", "tutorial", "misc", "stories", "collections", "panel", "cross_promotions", "newspaper", "quests" };

void traceFailure(const Status& status, std::string_view what)
{
    if (!status)
        TRACE_LINE(kTraceWarn, "{}: {}", what, status.error());
}

} // namespace

TextCache::TextCache(std::filesystem::path cachesFolder)
    : m_caches(std::move(cachesFolder))
{
}

TextCache TextCache::current()
{
    return TextCache(ApplicationHome::current()->cachesFolder());
}

std::vector<std::string> TextCache::resourceNames(std::string_view languageFolder)
{
    // The comparison includes the trailing slash: "zh_cn" without it selects the zh_tw files, as
    // does an empty name.
    const std::string_view language = languageFolder == "zh_cn/" ? "zh_cn" : "zh_tw";
    std::vector<std::string> names;
    for (std::string_view category : kCategories)
        names.push_back(fmt::format("catalog_xml_{}_text_manager_{}.xml", language, category));
    return names;
}

std::string TextCache::cachePrefix(std::string_view cdnBaseURL)
{
    // Query and fragment go first, so a "://" inside them cannot be taken for the scheme. Then
    // scheme and host are dropped up to the next slash: a host followed by "/a/b?v=2" gives
    // "_a_b_", and a host with no path gives just "_".
    std::string_view path = cdnBaseURL.substr(0, cdnBaseURL.find_first_of("?#"));
    if (const std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const std::size_t slash = path.find('/');
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    return replaceAll(path, "/", "_") + "_";
}

void TextCache::delete_cache_xml() const
{
    const std::filesystem::path folder = getCacheDirectoryName();
    if (!folderExists(folder))
        return;
    auto items = enumerateFolder(folder);
    if (!items) {
        TRACE_LINE(kTraceWarn, "cannot list the cache: {}", items.error());
        return;
    }
    for (const std::filesystem::path& item : *items) {
        if (hasSuffix(item.generic_string(), ".xml"))
            traceFailure(removePath(folder / item), "removing a cached text");
    }
}

void TextCache::copyToCache(
    const std::filesystem::path& resourceFolder, std::string_view cdnBaseURL, std::string_view languageFolder) const
{
    TRACE_SCOPE(kTraceInfo, "language={}", languageFolder);
    const std::filesystem::path folder = getCacheDirectoryName();
    if (!folderExists(folder)) {
        // Whatever else occupies the path, such as a plain file, has to go before a folder can be
        // created there.
        traceFailure(removePath(folder), "clearing the cache's place");
        traceFailure(createFolder(folder), "creating the cache");
    }
    const std::string prefix = cachePrefix(cdnBaseURL);
    std::vector<std::string> names { kCatalogFileName };
    for (std::string& name : resourceNames(languageFolder))
        names.push_back(std::move(name));
    for (const std::string& name : names) {
        auto source = safeJoin(resourceFolder, name);
        auto target = safeJoin(folder, prefix + name);
        if (!source || !target) {
            TRACE(kTraceWarn, "refused cache name {}{}", prefix, name);
            continue;
        }
        auto copied = copyIfAbsent(*source, *target);
        if (!copied)
            TRACE(kTraceVerb, "not copied {}: {}", name, copied.error());
    }
}

// With marker "7" on disk, version 9 deletes the cached texts and replaces the marker by "9"; a
// second call with 9, or one with 6, then changes nothing. With no marker yet, the version is only
// recorded and the cached texts stay. If the marker folder cannot be listed, nothing is deleted.
void TextCache::check_xml_version(std::int32_t version) const
{
    TRACE_SCOPE(kTraceInfo, "version={}", version);
    const std::filesystem::path markers = versionFolder();
    traceFailure(createFolder(markers), "creating the text-version marker");
    const std::filesystem::path wanted = markers / std::to_string(version);
    auto entries = listFolder(markers);
    if (!entries) {
        TRACE(kTraceWarn, "cannot list the text-version marker: {}", entries.error());
        return;
    }
    if (entries->empty()) {
        traceFailure(createFolder(wanted), "recording the text version");
        return;
    }
    const std::string& recorded = entries->front();
    if (intValue(recorded) >= version)
        return; // the cached texts are current
    delete_cache_xml();
    if (folderExists(wanted))
        return;
    if (auto old = safeJoin(markers, recorded))
        traceFailure(removePath(*old), "removing the old text version");
    traceFailure(createFolder(wanted), "recording the text version");
}

} // namespace tessaly
