/*
 * Reads a folder's Info.plist once, at construction, and answers key lookups from memory, while
 * resource paths are checked on disk at each request. A path request builds one relative string
 * from folder, name and type, and safeJoin must accept it before the disk is asked. The bundle in
 * use sits in a single mutex-guarded slot that mainBundle and install share.
 */
#include "Bundle.h"

#include "ConsoleLog.h"
#include "FileUtils.h"
#include "PropertyList.h"
#include "StringUtils.h"

#include <mutex>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

struct BundleState {
    std::mutex mutex;
    std::shared_ptr<Bundle> current;
};

BundleState& bundleState()
{
    static BundleState s;
    return s;
}

} // namespace

Bundle::Bundle(fs::path resourceFolder, Value info)
    : m_resourcePath(std::move(resourceFolder))
    , m_info(info.isDictionary() ? std::move(info) : Value::dictionary())
{
}

Bundle::Bundle(fs::path resourceFolder)
    : m_resourcePath(std::move(resourceFolder))
    , m_info(Value::dictionary())
{
    if (m_resourcePath.empty())
        return;
    fs::path infoFile = m_resourcePath / "Info.plist";
    if (!fileExists(infoFile)) {
        ConsoleLog::warning("Bundle has no Info.plist: " + infoFile.string());
        return;
    }
    auto info = PropertyList::fromFile(infoFile);
    if (!info) {
        ConsoleLog::error("Bundle Info.plist unreadable: " + info.error());
        return;
    }
    if (!info->isDictionary()) {
        ConsoleLog::error("Bundle Info.plist holds no dictionary: " + infoFile.string());
        return;
    }
    // Reached only after the load and the kind check succeed; each early return above leaves the
    // empty dictionary from the initialiser list, so lookups still work.
    m_info = std::move(info).value();
}

const Value* Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    return m_info.find(key);
}

std::string Bundle::infoString(std::string_view key) const
{
    const Value* v = m_info.find(key);
    return v ? stringValueOf(*v) : std::string();
}

std::optional<fs::path> Bundle::pathForResource(
    std::string_view name, std::string_view type, std::string_view folder) const
{
    if (m_resourcePath.empty() || name.empty())
        return std::nullopt;
    std::string relative;
    if (!folder.empty()) {
        relative = folder;
        if (relative.back() != '/')
            relative += '/';
    }
    relative += name;
    // Types "png" and ".png" are equivalent: with folder "ui" and name "icon" both give
    // "ui/icon.png".
    if (type.starts_with('.'))
        type.remove_prefix(1);
    if (!type.empty()) {
        relative += '.';
        relative += type;
    }
    auto path = safeJoin(m_resourcePath, relative);
    if (!path) {
        ConsoleLog::warning("Refused resource name \"" + relative + "\": " + path.error());
        return std::nullopt;
    }
    // The error-code overload does not throw; a check that fails counts as not found.
    std::error_code ec;
    if (!fs::exists(*path, ec))
        return std::nullopt;
    return *path;
}

std::shared_ptr<Bundle> Bundle::mainBundle()
{
    auto& s = bundleState();
    std::lock_guard lock(s.mutex);
    // The empty bundle stays in the slot, so later callers share it until install replaces it.
    // After a null is installed, the next call makes a fresh empty one.
    if (!s.current)
        s.current = std::make_shared<Bundle>(fs::path());
    return s.current;
}

std::shared_ptr<Bundle> Bundle::install(std::shared_ptr<Bundle> bundle)
{
    auto& s = bundleState();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<Bundle> previous = std::move(s.current);
    s.current = std::move(bundle);
    return previous;
}

} // namespace tessaly
