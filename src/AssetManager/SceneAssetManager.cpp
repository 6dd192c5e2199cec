/*
 * Gets scene archives from the stream manager or the application bundle, unpacks them into a cache
 * folder and serves the files inside from a size-bound memory cache. A request is answered from
 * the disk cache if it can be; otherwise a SceneContext is kept in m_pendingScenes while the
 * archive is downloaded and unpacked. Each unpack runs on its own thread, which works on the
 * shared context and posts its outcome to the main loop, where sceneUnarchiveAvailable records the
 * source and drops the context. Answers to the single current delegate go through scheduleAnswer
 * and are checked again in answer when they run.
 */
#include "AssetManager/SceneAssetManager.h"

#include "AssetManager/IStreamManagerOwner.h"
#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceStreamManager.h"
#include "AssetManager/SceneAssetDelegate.h"
#include "foundation/ApplicationHome.h"
#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSettings.h"
#include "ui/ResourcePaths.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// The extension of an asset key's last path component, without the dot or any query.
std::string extensionOf(const std::string& key)
{
    // The query goes first, so its dots and slashes can't be mistaken for the name's:
    // "a/forest.zip?v=1.2" is cut to "a/forest.zip" and gives "zip". Without a query find_first_of
    // returns npos and the whole key is kept.
    const std::string name = lastPathComponent(std::string_view(key).substr(0, key.find_first_of("?#")));
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

SceneArchive::Limits limitsFromSettings()
{
    // Starts from the defaults, and a setting replaces its default only when it is above zero. A
    // missing, zero or negative value keeps 64 MiB or 10000 entries, and the casts to unsigned
    // types never see a negative number.
    SceneArchive::Limits limits;
    const Value settings = ServerSettings::readApplicationSettings(*Bundle::mainBundle());
    if (const Value* bytes = settings.find(SceneAssetManager::kMaxUnpackedBytesSetting);
        bytes && longLongValueOf(*bytes) > 0)
        limits.maxUnpackedBytes = static_cast<std::uint64_t>(longLongValueOf(*bytes));
    if (const Value* entries = settings.find(SceneAssetManager::kMaxEntriesSetting);
        entries && longLongValueOf(*entries) > 0)
        limits.maxEntries = static_cast<std::size_t>(longLongValueOf(*entries));
    return limits;
}

} // namespace

SceneAssetManager::SceneAssetManager()
    : m_sceneCacheDir(ApplicationHome::current()->cachesFolder() / kFolderName)
    , m_limits(limitsFromSettings())
    , m_loop(RunLoop::mainShared())
{
}

std::shared_ptr<SceneAssetManager> SceneAssetManager::create()
{
    std::shared_ptr<SceneAssetManager> manager(new SceneAssetManager());
    // Has to wait until a shared_ptr owns the object: inside the constructor weak_from_this would
    // still be empty, and the callback records would carry an empty target.
    manager->bindCallbacks();
    return manager;
}

std::shared_ptr<SceneAssetManager> SceneAssetManager::sharedInstance()
{
    // One per main run loop, as the URL session: the manager answers on the loop it was made on,
    // and an unpack of a game on a later main loop (sessions one after another in one process)
    // would post its outcome to a loop nobody runs, its unpack counted as running for ever.
    static std::shared_ptr<SceneAssetManager> instance;
    // Replacing the instance gives up this reference to the old one. If it was the last, the old
    // manager's destructor runs here and waits for its unpacks.
    if (!instance || instance->m_loop != RunLoop::mainShared())
        instance = create();
    return instance;
}

void SceneAssetManager::bindCallbacks()
{
    // The target is weak and the selectors capture a plain this, so the records, which are members
    // of the manager, don't keep it alive in a cycle.
    _success.target = weak_from_this();
    _success.selector = [this](ResourceLoadDescriptor& descriptor) { resourceStreamCallSuccess(descriptor); };
    _failure.target = weak_from_this();
    _failure.selector = [this](ResourceLoadDescriptor& descriptor) { resourceStreamCallFailure(descriptor); };
}

// Null while no world is set; callers have to handle that.
ResourceStreamManager* SceneAssetManager::streamManager() const
{
    return m_world ? m_world->getResourceManager() : nullptr;
}

SceneAssetManager::~SceneAssetManager()
{
    if (m_prefetchTimer)
        m_prefetchTimer->invalidate();
    // The stream manager holds our records by address: take them back.
    if (ResourceStreamManager* manager = streamManager()) {
        for (const auto& [name, context] : m_pendingScenes)
            manager->unregisterForUpdates(context->url, &_success, &_failure);
    }
    // A std::thread destroyed while joinable ends the process, so running unpacks are waited for.
    // The outcomes they post find their weak reference expired and do nothing.
    reapUnpacks(true);
}

// Joins and drops unpack threads. With all false it takes only those whose finished flag is set,
// their last step, so the join hardly waits; with all true it blocks until every unpack has ended.
void SceneAssetManager::reapUnpacks(bool all)
{
    std::erase_if(m_unpacks, [all](Unpack& unpack) {
        if (!all && !unpack.finished->load())
            return false;
        if (unpack.thread.joinable())
            unpack.thread.join();
        return true;
    });
}

std::shared_ptr<const SceneContext> SceneAssetManager::pendingScene(const std::string& sceneName) const
{
    auto it = m_pendingScenes.find(sceneName);
    return it == m_pendingScenes.end() ? nullptr : it->second;
}

// Request on behalf of a delegate, which is held weakly and has to be kept alive by its owner. A
// scene or delegate still registered is logged and then replaced.
void SceneAssetManager::getSceneAssetsWithUrl(
    const std::string& url, const std::string& sceneName, bool useURL, std::weak_ptr<SceneAssetDelegate> delegate)
{
    if (!m_currentSceneName.empty() || m_currentDelegateIdentity)
        TRACE_LINE(kTraceErr,
            "At any point of time, no more than 1 scene be requested by game. Previous scene/delegate must be removed "
            "first");
    auto listener = delegate.lock();
    if (!listener) {
        TRACE_LINE(kTraceErr, "Nil delegate - unexpected. Call prefetchWithUrl get call without delegate");
        return;
    }
    // Set before the request, because scheduleAnswer looks at these fields to decide who is
    // waiting. Set later, an answer from the disk cache would be addressed to nobody.
    m_currentSceneName = sceneName;
    m_currentSceneDelegate = delegate;
    // Used only for comparison, never dereferenced; calls go through the weak pointer.
    m_currentDelegateIdentity = listener.get();
    getSceneAssetsWithUrl(url, sceneName, useURL, true);
    // Inserted after the request, so the first request of a scene still compares the saved source
    // with the current one. Later requests in this manager's life accept the cached copy even if
    // the source has changed.
    m_currentSceneHistory.insert(sceneName);
}

// Returns true only if the scene is already unpacked in the disk cache, which
// prefetchSceneWithUrls uses to pick its delay. False covers both a refusal and work still under
// way; the outcome itself comes through scheduleAnswer.
bool SceneAssetManager::getSceneAssetsWithUrl(
    const std::string& url, const std::string& sceneName, bool useURL, bool needNow)
{
    TRACE_LINE(kTraceInfo, "url={} sceneName={} useURL={} needNow={}", url, sceneName, useURL, needNow);
    if (!SceneArchive::isValidSceneName(sceneName)) {
        TRACE_LINE(kTraceErr, "refused scene name \"{}\"", sceneName);
        scheduleAnswer(sceneName, false);
        return false;
    }
    // Without a stream manager (the scene viewer runs no start-up) no key is catalogued, so the
    // archive comes from the application's resources.
    ResourceStreamManager* manager = streamManager();
    const bool inCatalog = manager && manager->isInCatalog(url);
    std::string srcUrl = manager ? manager->decideWhichUrl(url) : url;
    // A key the catalogue doesn't know can't be streamed, so it is treated like the bundled scene.
    // srcUrl then becomes a fixed marker, and a copy unpacked from a download no longer matches
    // it.
    const bool fromBundle = equalsIgnoringCase(sceneName, kBundledScene) || !inCatalog;
    if (fromBundle)
        srcUrl = kFromBundle;

    auto pending = m_pendingScenes.find(sceneName);
    if (pending == m_pendingScenes.end()) {
        if (isSceneInDiskCache(sceneName)) {
            auto saved = UserDefaults::standardUserDefaults()->stringForKey(sceneName + kSourceKeySuffix);
            TRACE_LINE(kTraceInfo, "newSrcUrl={}, lastSrcURL was {}", srcUrl, saved.value_or("(null)"));
            // Without a saved source the copy on disk is not used, as nothing tells where it came
            // from.
            if (saved && (equalsIgnoringCase(*saved, srcUrl) || m_currentSceneHistory.count(sceneName))) {
                scheduleAnswer(sceneName, true);
                return true;
            }
            // The copy comes from another source. Removing it also removes its marker, so it can't
            // pass for the new scene if the fetch fails.
            removePath(sceneFolder(sceneName));
        }
        // Named after the scene, with the extension of the key: scene "forest" with key
        // "x/f1.zip?v=2" gives "forest.zip" in the cache folder.
        auto archive = safeJoin(m_sceneCacheDir, sceneName + "." + extensionOf(url));
        if (!archive) {
            TRACE_LINE(kTraceErr, "no archive path for scene {}: {}", sceneName, archive.error());
            scheduleAnswer(sceneName, false);
            return false;
        }
        auto context = std::make_shared<SceneContext>(sceneName, url, *archive, SceneContext::Created);
        context->srcUrl = srcUrl;
        pending = m_pendingScenes.emplace(sceneName, std::move(context)).first;
    }
    const std::shared_ptr<SceneContext> context = pending->second;
    const int state = context->state.load();
    // Only a prefetch stops here. A needNow request for a scene already requested goes on and
    // calls stream again, with 1 in place of 3.
    if (state == SceneContext::Requested && !needNow) {
        TRACE_LINE(kTraceInfo, "Scene is already scheduled for downloading");
        return false;
    }
    // Relies on the order of the state values. The unpack already started will answer the current
    // delegate, since sceneUnarchiveAvailable looks up who is waiting when it ends.
    if (state >= SceneContext::ArchivePresent) {
        TRACE_LINE(kTraceInfo, "Scene is already post-downloading");
        return false;
    }
    if (fromBundle) {
        auto bundled = Bundle::mainBundle()->pathForResource(sceneName, "zip");
        // The content generator's bundle sits in a resource folder beside the main bundle.
        if (!bundled)
            bundled = ResourcePaths::find(sceneName + ".zip");
        if (bundled) {
            context->archiveFilePath = *bundled;
            TRACE_LINE(kTraceInfo, "scene exists in bundle. Path={}", bundled->string());
        } else {
            TRACE_LINE(kTraceErr, "scene {}: not in the catalogue and not in the bundle either", sceneName);
        }
        // Reached even if no bundled archive was found. The path set at creation then stays in
        // place, and the outcome of the unpack reaches the delegate by the usual route.
        context->state = SceneContext::ArchivePresent;
        startUnpack(context);
        return false;
    }
    // manager can't be null here: fromBundle is false only for a key found in the catalogue, and
    // that lookup needs a manager.
    manager->stream(url, needNow ? 1 : 3, false, &_success, &_failure);
    context->state = SceneContext::Requested;
    return false;
}

void SceneAssetManager::removeDelegateForScene(const SceneAssetDelegate* delegate, const std::string& sceneName)
{
    if (delegate != m_currentDelegateIdentity || sceneName != m_currentSceneName)
        TRACE_LINE(kTraceErr, "Unexpected delegate and scene is being removed");
    // Cleared even on a mismatch, which is only logged. Answers already queued find no delegate
    // and are dropped; a running download or unpack goes on and fills the disk cache.
    m_currentSceneDelegate.reset();
    m_currentDelegateIdentity = nullptr;
    m_currentSceneName.clear();
}

// Takes the first scene now and leaves the rest to a timer that calls this method again: [a, b, c]
// requests a, then runs with [b, c], then with [c], which sets no further timer. An entry already
// on disk uses kPrefetchDelayCached before the next one.
void SceneAssetManager::prefetchSceneWithUrls(const Value& scenes)
{
    if (!scenes.isArray() || scenes.size() == 0) {
        TRACE_LINE(kTraceInfo, "no more scenes to prefetch");
        return;
    }
    const Value& first = scenes.at(0);
    const bool cached = getSceneAssetsWithUrl(
        stringValueOf(first["url"]), stringValueOf(first["sceneName"]), boolValueOf(first["useURL"]), false);
    if (scenes.size() < 2)
        return;
    std::vector<Value> rest(scenes.items().begin() + 1, scenes.items().end());
    // Weak, so that a waiting timer doesn't keep the manager alive.
    std::weak_ptr<SceneAssetManager> weak = weak_from_this();
    // A new list replaces the remainder of an earlier one.
    if (m_prefetchTimer)
        m_prefetchTimer->invalidate();
    m_prefetchTimer = m_loop->performAfterDelay(
        cached ? kPrefetchDelayCached : kPrefetchDelayDownloaded, [weak, rest = Value::array(std::move(rest))] {
            if (auto self = weak.lock())
                self->prefetchSceneWithUrls(rest);
        });
}

// m_pendingScenes is keyed by scene name while the stream manager reports resource ids, hence the
// search by url. The returned shared_ptr keeps the context valid after its map entry is erased.
std::shared_ptr<SceneContext> SceneAssetManager::contextForKey(const std::string& key) const
{
    for (const auto& [name, context] : m_pendingScenes) {
        if (equalsIgnoringCase(context->url, key))
            return context;
    }
    return nullptr;
}

void SceneAssetManager::resourceStreamCallSuccess(ResourceLoadDescriptor& descriptor)
{
    auto context = contextForKey(descriptor.getResourceId());
    if (!context) {
        TRACE_LINE(kTraceErr, "sceneContext is not found - unexpected");
        return;
    }
    // Only the first success counts. A repeated one would overwrite the archive while the unpack
    // thread may be reading it.
    if (context->state.load() != SceneContext::Requested) {
        TRACE_LINE(kTraceErr, "scene {} is not waiting for its download", context->name);
        return;
    }
    Status written = createFolder(context->archiveFilePath.parent_path());
    if (written)
        written = writeFileAtomically(context->archiveFilePath,
            std::span<const std::uint8_t>(descriptor.getResourceObject(), descriptor.getResourceSize()));
    if (!written) {
        TRACE_LINE(kTraceErr, "cannot write scene archive {}: {}", context->archiveFilePath.string(), written.error());
        // Handled like a failed download: the delegate is told and the context dropped, so a later
        // request starts afresh.
        resourceStreamCallFailure(descriptor);
        return;
    }
    context->state = SceneContext::ArchivePresent;
    startUnpack(context);
}

void SceneAssetManager::resourceStreamCallFailure(ResourceLoadDescriptor& descriptor)
{
    auto context = contextForKey(descriptor.getResourceId());
    if (!context) {
        TRACE_LINE(kTraceErr, "sceneContext not found for a given resourceUrl");
        return;
    }
    scheduleAnswer(context->name, false);
    // Without this the context would stay in Requested and later prefetches of the scene would
    // return early. The local shared_ptr keeps the name alive during the erase.
    m_pendingScenes.erase(context->name);
}

// Starts the thread that turns the archive into a scene folder. The caller sets ArchivePresent
// first. The thread gets copies of the path, limits and loop and shares only the context and the
// finished flag, so it needs nothing from the manager's members.
void SceneAssetManager::startUnpack(const std::shared_ptr<SceneContext>& context)
{
    reapUnpacks(false);
    ++m_runningUnpacks;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<SceneAssetManager> weak = weak_from_this();
    const fs::path target = sceneFolder(context->name);
    const SceneArchive::Limits limits = m_limits;
    std::shared_ptr<RunLoop> loop = m_loop;
    // The thread holds no reference to the manager: it only posts the outcome back.
    std::thread thread([context, target, limits, loop, weak, finished] {
        context->state = SceneContext::Unpacking;
        // Unpacking over an old folder would leave files that the new archive no longer holds.
        if (fs::exists(target)) {
            ConsoleLog::warning("Partial or previous scene existed in disc. Clearing it now...");
            removePath(target);
        }
        // The extension decides before the file is opened, ignoring case: "forest.ZIP" is
        // unpacked, "forest.dat" or a name without an extension fails.
        Status unpacked = extensionOf(context->archiveFilePath.string()).empty()
                || !equalsIgnoringCase(extensionOf(context->archiveFilePath.string()), "zip")
            ? Status::failure("scene asset file is not zip")
            : SceneArchive::unzip(context->archiveFilePath, target, limits);
        if (unpacked) {
            // Written last, after the whole archive is out. If the process ends halfway, the
            // folder has no marker and validateSceneInDiskCache doesn't count it as cached.
            const Status marked = writeFileAtomically(target / kMarkerName, std::string_view());
            ConsoleLog::debug(
                fmt::format("created={}, unarchiveDonePath={}", marked.ok() ? 1 : 0, (target / kMarkerName).string()));
        } else {
            ConsoleLog::error(fmt::format("Failed to unarchive sceneName={} at filePath={}, targetPath={}: {}",
                context->name, context->archiveFilePath.string(), target.string(), unpacked.error()));
            removePath(target);
        }
        context->state = unpacked ? SceneContext::Unpacked : SceneContext::Failed;
        const std::string name = context->name;
        const bool success = unpacked.ok();
        loop->performOnMain([weak, name, success] {
            if (auto self = weak.lock())
                self->sceneUnarchiveAvailable(name, success);
        });
        // Set after the outcome is posted, so a thread that reapUnpacks(false) joins has nothing
        // left to do.
        finished->store(true);
    });
    m_unpacks.push_back({ std::move(thread), std::move(finished) });
}

void SceneAssetManager::sceneUnarchiveAvailable(const std::string& sceneName, bool unpacked)
{
    // Counted down before the lookup, as the unpack has ended even if its scene is no longer
    // pending.
    if (m_runningUnpacks > 0)
        --m_runningUnpacks;
    auto it = m_pendingScenes.find(sceneName);
    if (it == m_pendingScenes.end())
        return;
    const std::shared_ptr<SceneContext> context = it->second;
    auto defaults = UserDefaults::standardUserDefaults();
    // Saved after a failure too. That alone doesn't make the scene cached, because
    // getSceneAssetsWithUrl asks for the marker in the folder before it looks at the source.
    defaults->setString(context->srcUrl, sceneName + kSourceKeySuffix);
    defaults->synchronize();
    // A finished prefetch nobody waits for stays silent. A delegate that asked for the scene
    // during the unpack is answered here.
    if (equalsIgnoringCase(sceneName, m_currentSceneName) && m_currentDelegateIdentity) {
        if (unpacked) {
            scheduleAnswer(sceneName, true);
        } else {
            context->state = SceneContext::Failed;
            scheduleAnswer(sceneName, false);
        }
    }
    m_pendingScenes.erase(sceneName);
}

void SceneAssetManager::scheduleAnswer(const std::string& sceneName, bool success)
{
    // The answer belongs to whoever waits for the scene now: a delegate that asks for it before
    // the answer runs (after a failed prefetch, say) waits for its own request's answer instead.
    const SceneAssetDelegate* waiting
        = equalsIgnoringCase(sceneName, m_currentSceneName) ? m_currentDelegateIdentity : nullptr;
    std::weak_ptr<SceneAssetManager> weak = weak_from_this();
    // Posted rather than called, so the requester has returned from its request before it hears
    // the answer. waiting is fixed now and compared in answer; null means the answer is dropped.
    m_loop->performOnMain([weak, sceneName, success, waiting] {
        if (auto self = weak.lock())
            self->answer(sceneName, success, waiting);
    });
}

void SceneAssetManager::answer(const std::string& sceneName, bool success, const SceneAssetDelegate* waiting)
{
    // The strong reference keeps the delegate alive during the call, even if it removes itself
    // from the manager there.
    auto delegate = m_currentSceneDelegate.lock();
    if (!delegate || !waiting || delegate.get() != waiting || !equalsIgnoringCase(sceneName, m_currentSceneName))
        return;
    if (success) {
        delegate->sceneAssetLoaded();
        return;
    }
    // A refused name also arrives here as a failure, and it must not be turned into a path to
    // delete. The folder goes before the call, so a retry from within it finds no partial scene.
    if (SceneArchive::isValidSceneName(sceneName))
        removePath(sceneFolder(sceneName));
    delegate->sceneAssetLoadFailed();
}

bool SceneAssetManager::isSceneInDiskCache(const std::string& sceneName)
{
    return validateSceneInDiskCache(sceneName);
}

bool SceneAssetManager::validateSceneInDiskCache(const std::string& sceneName)
{
    if (!SceneArchive::isValidSceneName(sceneName))
        return false;
    // The marker decides, not the folder: a folder without one is an unpack that didn't finish.
    if (fileExists(sceneFolder(sceneName) / kMarkerName))
        return true;
    if (folderExists(sceneFolder(sceneName)))
        TRACE_LINE(kTraceWarn, "Partial scene existed in disc!!");
    return false;
}

std::shared_ptr<const std::vector<std::uint8_t>> SceneAssetManager::getDataFromSceneAssetFile(
    const std::string& sceneName, const std::string& assetFilePath)
{
    if (!m_currentSceneName.empty() && !equalsIgnoringCase(sceneName, m_currentSceneName))
        TRACE_LINE(kTraceErr, "Game is asking for unexpected scene name - could be leaked scene in game?");
    if (!SceneArchive::isValidSceneName(sceneName)) {
        TRACE_LINE(kTraceErr, "sceneName can't be nil here");
        return nullptr;
    }
    // The archive is expected to hold a top folder named like the scene: "img/a.png" of "forest"
    // is read from forest/img/a.png inside the scene's folder.
    auto path = safeJoin(sceneFolder(sceneName) / sceneName, assetFilePath);
    if (!path) {
        TRACE_LINE(kTraceErr, "Didn't find assetFilePath={} - unexpected ({})", assetFilePath, path.error());
        return nullptr;
    }
    const std::string key = path->string();
    if (auto cached = m_assetFilePathToData.find(key); cached != m_assetFilePathToData.end()) {
        auto slot = std::find(m_assetFilePathMRU.begin(), m_assetFilePathMRU.end(), key);
        // The front of the list is the oldest. A hit moves to the back: with [a, b, c], asking for
        // a gives [b, c, a].
        if (slot != m_assetFilePathMRU.end())
            std::rotate(slot, slot + 1, m_assetFilePathMRU.end());
        return cached->second;
    }
    auto bytes = readFile(*path);
    // An empty file is logged but still cached and returned; only a failed read gives null.
    if (!bytes || bytes->empty())
        TRACE_LINE(kTraceErr, "scene and its asset must exists atleast in disc cache");
    if (!bytes) {
        TRACE_LINE(kTraceErr, "Didn't find assetFilePath={} - unexpected", key);
        return nullptr;
    }
    auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes).value());
    // The list, the map and the byte total have to change together, as shrinkAssetFileCache relies
    // on their agreement.
    m_assetFilePathMRU.push_back(key);
    m_assetFilePathToData[key] = data;
    m_currentCacheSizeInBytes += static_cast<std::int64_t>(data->size());
    TRACE_LINE(kTraceVerb, "Adding assetFilePath={}, length={}, self.currentCacheSizeInBytes={}", key, data->size(),
        m_currentCacheSizeInBytes);
    // A file larger than the threshold evicts everything, itself included. The local shared_ptr
    // still hands it to the caller.
    if (m_currentCacheSizeInBytes > m_cacheThresholdInBytes)
        shrinkAssetFileCache();
    return data;
}

// Drops the oldest files until the total is within the threshold. With a threshold of 100 and
// files of 60, 30 and 40, the total of 130 falls to 70 once the first is gone, and the other two
// stay. Callers holding an evicted file keep their bytes.
void SceneAssetManager::shrinkAssetFileCache()
{
    if (m_assetFilePathMRU.empty()) {
        TRACE_LINE(kTraceErr, "assetFilePathMRU is empty or nil");
        return;
    }
    std::size_t walked = 0;
    while (walked < m_assetFilePathMRU.size() && m_currentCacheSizeInBytes > m_cacheThresholdInBytes) {
        const std::string& oldest = m_assetFilePathMRU[walked++];
        auto it = m_assetFilePathToData.find(oldest);
        const std::int64_t length
            = it == m_assetFilePathToData.end() ? 0 : static_cast<std::int64_t>(it->second->size());
        m_currentCacheSizeInBytes -= length;
        if (it != m_assetFilePathToData.end())
            m_assetFilePathToData.erase(it);
        TRACE_LINE(kTraceVerb, "Removing oldAssetFilePath={}, length={}, self.currentCacheSizeInBytes={}", oldest,
            length, m_currentCacheSizeInBytes);
    }
    // Erased in one go after the loop, because oldest refers into this list while it is walked.
    m_assetFilePathMRU.erase(
        m_assetFilePathMRU.begin(), m_assetFilePathMRU.begin() + static_cast<std::ptrdiff_t>(walked));
}

// Empties the cache and lowers its threshold by a fifth: 1000 becomes 800, then 640, as long as
// the result stays above kMemoryWarningFloor. At or below the floor the threshold is left alone,
// but the cache is still emptied.
void SceneAssetManager::onMemoryWarning()
{
    const float shrunk = static_cast<float>(m_cacheThresholdInBytes) * 0.8f;
    const auto bound = static_cast<std::int64_t>(shrunk);
    if (bound > kMemoryWarningFloor) {
        m_cacheThresholdInBytes = bound;
        TRACE_LINE(kTraceInfo, "Trimming cache to new threshold. cacheThresholdInBytes={} bytes", bound);
    }
    m_assetFilePathToData.clear();
    m_assetFilePathMRU.clear();
    m_currentCacheSizeInBytes = 0;
}

} // namespace tessaly
