/*
 * Serves resource requests from files on disk. stream only queues a request; update takes the
 * whole queue, reads each key's file and calls the success or failure callback. Callbacks may add
 * or withdraw requests while an update is running, and the two lists of requests exist to allow
 * that.
 */
#include "ContentFolderStream.h"

#include "ContentLayout.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"

#include <algorithm>

namespace tessaly::isoview {

namespace {

constexpr std::string_view kBundlePrefix = "bundle_";

} // namespace

ContentFolderStream::ContentFolderStream(std::filesystem::path contentFolder, Gl* gl)
    : m_folder(std::move(contentFolder))
    , m_bld(this, gl)
{
}

bool ContentFolderStream::stream(
    const std::string& key, int classification, bool skipVersioning, cppCallback* success, cppCallback* failure)
{
    m_pending.push_back({ key, success, failure });
    return true;
}

void ContentFolderStream::unregisterForUpdates(const std::string& key, cppCallback* success, cppCallback* failure)
{
    auto matches = [&](const Request& r) { return r.key == key && r.success == success && r.failure == failure; };
    std::erase_if(m_pending, matches);
    // A pair withdrawn while the update answers others is not called afterwards.
    for (std::vector<Request>* answering : m_answering) {
        // Blanked and not erased, because update is walking this list by index.
        for (Request& r : *answering) {
            if (matches(r))
                r = Request {};
        }
    }
}

Result<std::filesystem::path> ContentFolderStream::pathOf(const std::string& key) const
{
    if (key.starts_with(kBundlePrefix))
        return safeJoin(m_folder / content::kBundleFolder, std::string_view(key).substr(kBundlePrefix.size()));
    return safeJoin(m_folder / content::kCdnFolder, key);
}

Result<std::vector<std::uint8_t>> ContentFolderStream::read(const std::string& key)
{
    auto path = pathOf(key);
    if (!path)
        return Result<std::vector<std::uint8_t>>::failure(path.error());
    auto bytes = readFile(*path);
    if (!bytes) {
        // The folder's own file wins over a provided picture. When neither exists, the error from
        // the disk is returned.
        if (auto provided = m_provided.find(key); provided != m_provided.end())
            return provided->second;
    }
    return bytes;
}

void ContentFolderStream::update()
{
    std::vector<Request> answering;
    // Requests made by the callbacks land in the emptied queue and wait for the next update, so
    // the list being walked never grows.
    answering.swap(m_pending);
    // A list of lists, since a callback may itself run update; each run removes its own entry at
    // the end.
    m_answering.push_back(&answering);
    for (std::size_t i = 0; i < answering.size(); ++i) {
        // A copy, because the callback may withdraw this very request and blank the entry while it
        // is in use.
        const Request request = answering[i];
        if (request.key.empty())
            continue; // withdrawn meanwhile
        auto bytes = read(request.key);
        if (!bytes) {
            ConsoleLog::error("isoview: " + request.key + ": " + bytes.error());
            m_failures.push_back(request.key);
            if (request.failure)
                request.failure->call(request.key, nullptr, 0);
            continue;
        }
        if (request.success)
            request.success->call(request.key, bytes->data(), bytes->size());
    }
    m_answering.pop_back();
}

} // namespace tessaly::isoview
