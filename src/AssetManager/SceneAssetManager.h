#pragma once

#include "AssetManager/DescriptorCallback.h"
#include "AssetManager/SceneArchive.h"
#include "AssetManager/SceneContext.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessaly {

class IStreamManagerOwner;
class ResourceLoadDescriptor;
class ResourceStreamManager;
class SceneAssetDelegate;

// Fetches hidden-object scene archives (from the application's resources or through the stream
// manager), unpacks them on a background thread into "ScenesCache" in the caches folder, remembers
// the source address each unpacked copy came from (user default "<scene>_Key2"), answers the one
// waiting requester on the main thread, prefetches scenes ahead of need, and serves an unpacked
// scene's files through an in-memory cache bounded in bytes.
//
// Layout: ScenesCache/<scene>.zip (the download), ScenesCache/<scene>/ (the unpack, whose entries
// lie under a top folder named after the scene) and ScenesCache/<scene>/Unarchive.complete.
// Scene names from the server must be plain names (SceneArchive::isValidSceneName); any other
// fails its request without touching the disk. Main thread only, except the unpack.
class SceneAssetManager : public std::enable_shared_from_this<SceneAssetManager> {
public:
    static constexpr const char* kFolderName = "ScenesCache";
    static constexpr const char* kMarkerName = "Unarchive.complete";
    static constexpr const char* kSourceKeySuffix = "_Key2";
    static constexpr const char* kFromBundle = "FromBundle";
    static constexpr const char* kBundledScene = "DizovudAvevOzedurodev";
    static constexpr std::int64_t kDefaultCacheThreshold = 5242880;
    static constexpr std::int64_t kMemoryWarningFloor = 2097152;
    static constexpr double kPrefetchDelayCached = 2.0;
    static constexpr double kPrefetchDelayDownloaded = 60.0;
    // Settings (the application's Settings.plist) for the unpack limits.
    static constexpr const char* kMaxUnpackedBytesSetting = "sceneArchiveMaxUnpackedBytes";
    static constexpr const char* kMaxEntriesSetting = "sceneArchiveMaxEntries";

    // The program's one manager: one per main run loop, made anew when the main loop changes.
    static std::shared_ptr<SceneAssetManager> sharedInstance();
    // A manager of its own (tests); the scene cache is that of the current application home.
    static std::shared_ptr<SceneAssetManager> create();
    // Waits for running unpacks; their answers are dropped.
    ~SceneAssetManager();
    SceneAssetManager(const SceneAssetManager&) = delete;
    SceneAssetManager& operator=(const SceneAssetManager&) = delete;

    // The world, asked for its stream manager at every request. Not owned; must outlive this
    // manager or be detached (null) first.
    void setWorld(const IStreamManagerOwner* world) { m_world = world; }

    // A request for a waiting delegate, which later hears exactly one answer. Only one delegate
    // waits at a time; a new request replaces the current one (and is reported).
    void getSceneAssetsWithUrl(
        const std::string& url, const std::string& sceneName, bool useURL, std::weak_ptr<SceneAssetDelegate> delegate);
    // The request itself; true only when the scene is served from the disk cache.
    bool getSceneAssetsWithUrl(const std::string& url, const std::string& sceneName, bool useURL, bool needNow);
    void removeDelegateForScene(const SceneAssetDelegate* delegate, const std::string& sceneName);
    // An array of dictionaries {"url", "sceneName", "useURL"}, fetched one after another.
    void prefetchSceneWithUrls(const Value& scenes);

    // The bytes of a file of an unpacked scene; null when it cannot be read.
    std::shared_ptr<const std::vector<std::uint8_t>> getDataFromSceneAssetFile(
        const std::string& sceneName, const std::string& assetFilePath);
    void onMemoryWarning();
    void setCacheSizeThreshold(std::int64_t bytes) { m_cacheThresholdInBytes = bytes; }
    bool isSceneInDiskCache(const std::string& sceneName);

    // The stream manager's answers for an archive download.
    void resourceStreamCallSuccess(ResourceLoadDescriptor& descriptor);
    void resourceStreamCallFailure(ResourceLoadDescriptor& descriptor);

    void setUnpackLimits(SceneArchive::Limits limits) { m_limits = limits; }
    const SceneArchive::Limits& unpackLimits() const { return m_limits; }

    // State, for diagnostics and tests.
    const std::filesystem::path& sceneCacheDir() const { return m_sceneCacheDir; }
    std::shared_ptr<const SceneContext> pendingScene(const std::string& sceneName) const;
    std::size_t pendingCount() const { return m_pendingScenes.size(); }
    const std::string& currentSceneName() const { return m_currentSceneName; }
    bool isInHistory(const std::string& sceneName) const { return m_currentSceneHistory.count(sceneName) != 0; }
    // Whether a prefetch waits for its next scene.
    bool isPrefetching() const { return m_prefetchTimer && m_prefetchTimer->isValid(); }
    std::int64_t cacheThresholdInBytes() const { return m_cacheThresholdInBytes; }
    std::int64_t currentCacheSizeInBytes() const { return m_currentCacheSizeInBytes; }
    std::size_t cachedFileCount() const { return m_assetFilePathToData.size(); }
    // Unpacks started and not yet handed back to the main thread.
    std::size_t runningUnpacks() const { return m_runningUnpacks.load(); }

private:
    SceneAssetManager();
    void bindCallbacks();
    ResourceStreamManager* streamManager() const;
    std::filesystem::path sceneFolder(const std::string& sceneName) const { return m_sceneCacheDir / sceneName; }
    std::shared_ptr<SceneContext> contextForKey(const std::string& key) const;
    bool validateSceneInDiskCache(const std::string& sceneName);
    void startUnpack(const std::shared_ptr<SceneContext>& context);
    void backgroundUnArchive(const std::shared_ptr<SceneContext>& context, const std::filesystem::path& target) const;
    void sceneUnarchiveAvailable(const std::string& sceneName, bool unpacked);
    void scheduleAnswer(const std::string& sceneName, bool success);
    void answer(const std::string& sceneName, bool success, const SceneAssetDelegate* waiting);
    void shrinkAssetFileCache();
    void reapUnpacks(bool all);

    struct Unpack {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    std::filesystem::path m_sceneCacheDir;
    DescriptorCallback _success;
    DescriptorCallback _failure;
    const IStreamManagerOwner* m_world = nullptr;
    std::weak_ptr<SceneAssetDelegate> m_currentSceneDelegate;
    const SceneAssetDelegate* m_currentDelegateIdentity = nullptr;
    std::string m_currentSceneName;
    std::set<std::string> m_currentSceneHistory;
    std::map<std::string, std::shared_ptr<SceneContext>> m_pendingScenes;
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> m_assetFilePathToData;
    std::vector<std::string> m_assetFilePathMRU; // least recently used first
    std::int64_t m_cacheThresholdInBytes = kDefaultCacheThreshold;
    std::int64_t m_currentCacheSizeInBytes = 0;
    SceneArchive::Limits m_limits;
    std::shared_ptr<RunLoop> m_loop;
    TimerRef m_prefetchTimer;
    std::vector<Unpack> m_unpacks;
    std::atomic<std::size_t> m_runningUnpacks { 0 };
};

} // namespace tessaly
