#pragma once

#include "AssetManager/AssetCatalog.h"
#include "AssetManager/DescriptorCallback.h"
#include "server/assets/IResourceStream.h"
#include "server/assets/callback_proxy.h"
#include "server/boot/StartupDone.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaly {

class BldManager;
class IContentDownloader;
class OperationQueue;
class ResourceLoadDescriptor;

// The asset pipeline's scheduler. Every file the game needs from the content server or the
// application's resources is asked for by key with a priority class and a pair of callbacks. The
// manager chooses the key's source address through the asset catalogue, keeps one descriptor per
// key, queues descriptors by class (class 1 last in first out, classes 2 and 3 in arrival order),
// starts at most 100, 10 and 1 loads per class, keeps loaded resources in a memory cache bounded
// in bytes and ordered by age, and answers the callbacks from its pump (once per frame), never
// inside a request or a load. A failed try is retried on the run loop's clock after 1, 2, 4 s ...
// while tries are left. It owns the building-art cache. Main thread only.
class ResourceStreamManager final : public IResourceStream {
public:
    static constexpr std::size_t kDefaultCacheThreshold = 10485760;
    static constexpr std::array<std::int32_t, 3> kMaxLoads = { 100, 10, 1 };
    static constexpr const char* kBundleCatalogName = "bundleAssets.xml";

    // A null downloader means the network controller (NetControllerContent).
    explicit ResourceStreamManager(std::shared_ptr<IContentDownloader> downloader = nullptr);
    ~ResourceStreamManager() override;
    ResourceStreamManager(const ResourceStreamManager&) = delete;
    ResourceStreamManager& operator=(const ResourceStreamManager&) = delete;

    BldManager& getBldManager() { return *m_bldManager; }

    // Once: streams the asset catalogue (class 1); its arrival reports to `done`, its failure
    // after every try shows the loading-failed popup.
    void initialize(StartupDone done = {});
    bool isInitialized() const { return m_hasBeenInitialized; }

    // Always true. The callbacks are not owned: withdraw them with unregisterForUpdates before
    // they go away. The skip-versioning flag changes nothing.
    bool stream(const std::string& resourceKey, int classification, bool skipVersioning, cppCallback* success,
        cppCallback* failure) override;
    bool stream(const std::string& resourceKey, int classification, bool skipVersioning, DescriptorCallback* success,
        DescriptorCallback* failure);
    void unregisterForUpdates(const std::string& resourceKey, cppCallback* success, cppCallback* failure) override;
    void unregisterForUpdates(const std::string& resourceKey, DescriptorCallback* success, DescriptorCallback* failure);
    void forgetFailure(const std::string& resourceKey) override;

    // The source address of a key: a resource file for "bundle_" keys, the catalogue's address
    // (with "?v=" and the text version for XML files) for keys the content catalogue lists at a
    // higher revision, the content base address otherwise; empty for refused keys.
    std::string decideWhichUrl(const std::string& resourceKey);
    bool isInCatalog(const std::string& resourceKey) const;
    void setResourceCacheSize(std::size_t bytes);

    // The pump: starts queued loads by class, then announces finished ones.
    void update();
    // While on, a pump with work to do (a finished load to announce, a load to start) also runs on
    // the loop's next pass, not only at the owner's next frame: the start-up, which draws no frames,
    // then hears a file in the pass that read it instead of at its next tick. Never inside a load.
    void setPumpOnNextPass(bool on) { m_pumpOnNextPass = on; }
    // Whether any manager's pump waits on the loop's next pass: a script's clock holds for it, as
    // for a reply. Main thread only.
    static bool anyPumpPosted() { return s_postedPumps > 0; }
    // A descriptor's load has ended (LOADED, RETRY or LOAD_FAILED).
    void loadCompleteOrFailed(ResourceLoadDescriptor& descriptor);

    void onCatalogLoadSuccess(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);
    void onCatalogLoadFailed(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);

    // The back-off before the next try after `failedTries` failures: 1, 2, 4 ... seconds.
    static double retryDelay(std::int32_t failedTries);

    // The text version appended to catalogued XML addresses; by default the game rules' xmlVersion.
    void setXmlVersionSource(std::function<std::int32_t()> source) { m_xmlVersion = std::move(source); }

    OperationQueue& operationQueue() { return *m_operationQueue; }
    IContentDownloader& downloader() { return *m_downloader; }

    // State, for diagnostics and tests.
    std::int32_t loadsInFlight(int classification) const { return m_inFlight[queueIndex(classification)]; }
    std::size_t waitingCount(int classification) const;
    std::size_t cacheSize() const { return m_cacheSize; }
    std::size_t cacheThreshold() const { return m_cacheThreshold; }
    std::size_t cachedCount() const { return m_cacheByAge.size(); }
    std::size_t descriptorCount() const { return m_descriptors.size(); }
    std::size_t announceCount() const { return m_announce.size(); }
    // Nothing loading, queued or waiting to be announced: every asset asked for so far has arrived
    // or failed (a failed one may still be tried again later on the clock).
    bool isIdle() const;
    std::shared_ptr<ResourceLoadDescriptor> descriptorFor(const std::string& resourceKey) const;
    const AssetCatalog::Entries& catalog() const { return m_catalog; }
    const AssetCatalog::Entries& bundleCatalog() const { return m_bundleCatalog; }
    const std::string& catalogAddress() const { return m_catalogAddress; }

private:
    using DescriptorRef = std::shared_ptr<ResourceLoadDescriptor>;

    static std::size_t queueIndex(int classification);
    DescriptorRef findOrCreate(const std::string& resourceKey, int classification);
    void requested(const DescriptorRef& descriptor, int classification);
    void schedule(const DescriptorRef& descriptor);
    void setClassificationAndReschedule(const DescriptorRef& descriptor, int classification);
    void RemoveDescriptorFromQueue(const DescriptorRef& descriptor, std::size_t queue);
    void startLoads();
    void startLoad(const DescriptorRef& descriptor, std::size_t queue);
    void scheduleRetry(ResourceLoadDescriptor& descriptor);
    // A pump has work: at the owner's next one, and on the loop's next pass when so asked.
    void wantPump();
    void age(ResourceLoadDescriptor& descriptor);
    void drop(ResourceLoadDescriptor& descriptor);
    std::int32_t xmlVersion() const;

    std::unique_ptr<BldManager> m_bldManager;
    std::unique_ptr<OperationQueue> m_operationQueue;
    std::shared_ptr<IContentDownloader> m_downloader;
    std::array<std::int32_t, 3> m_inFlight = { 0, 0, 0 };
    std::vector<DescriptorRef> m_classOneStack;
    std::deque<DescriptorRef> m_classTwoQueue;
    std::deque<DescriptorRef> m_classThreeQueue;
    std::map<std::string, DescriptorRef> m_descriptors;
    // Held until announced, even when the memory cache drops the descriptor meanwhile.
    std::vector<DescriptorRef> m_announce;
    AssetCatalog::Entries m_catalog;
    AssetCatalog::Entries m_bundleCatalog;
    std::string m_catalogAddress;
    bool m_hasBeenInitialized = false;
    StartupDone m_catalogueDone;
    bool m_pumpNeeded = false;
    bool m_pumpOnNextPass = false;
    bool m_passPumpPosted = false;
    void setPassPumpPosted(bool posted);
    static inline int s_postedPumps = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // the posted pump's check that we still live
    callback_proxy<ResourceStreamManager> m_catalogSuccess;
    callback_proxy<ResourceStreamManager> m_catalogFailure;
    std::size_t m_cacheThreshold = kDefaultCacheThreshold;
    std::size_t m_cacheSize = 0;
    std::list<DescriptorRef> m_cacheByAge; // oldest first
    std::unordered_map<const ResourceLoadDescriptor*, std::list<DescriptorRef>::iterator> m_ageSlots;
    std::function<std::int32_t()> m_xmlVersion;
};

} // namespace tessaly
