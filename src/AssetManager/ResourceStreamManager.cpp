/*
 * Carries each request from key to answer. A request finds or creates the key's descriptor, adds
 * the callback pair and acts on the load status: queue it, move it forward, leave it alone or line
 * up its answer. The pump, update, starts queued loads within the class limits; a load that ends
 * comes back through loadCompleteOrFailed, which frees its slot and caches, retries or gives up,
 * and the pump then tells the callbacks. The key map, the age list and the announce list share
 * ownership, so a descriptor dropped from the cache lives until its answer is told.
 */
#include "AssetManager/ResourceStreamManager.h"

#include "AssetManager/AssetAddress.h"
#include "AssetManager/IContentDownloader.h"
#include "AssetManager/NetControllerContent.h"
#include "AssetManager/OperationQueue.h"
#include "AssetManager/ResourceLoadDescriptor.h"
#include "bldManager/BldManager.h"
#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/GameRulesVO.h"

#include <libxml/xmlversion.h>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// Default source of the "?v=" number; 0 as long as the model manager, the game model or its rules
// are absent.
std::int32_t gameRulesXmlVersion()
{
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    return game && game->gameRules ? game->gameRules->xmlVersion : 0;
}

} // namespace

ResourceStreamManager::ResourceStreamManager(std::shared_ptr<IContentDownloader> downloader)
    : m_operationQueue(std::make_unique<OperationQueue>())
    , m_downloader(downloader ? std::move(downloader) : std::make_shared<NetControllerContent>())
    , m_xmlVersion(gameRulesXmlVersion)
{
    // This libxml2 macro checks that the library in use fits the headers compiled against.
    // BldManager is made in the body, where the other members it can reach through this already
    // exist.
    LIBXML_TEST_VERSION
    m_bldManager = std::make_unique<BldManager>(this);
}

ResourceStreamManager::~ResourceStreamManager()
{
    // Takes a posted pump out of the count shared by all managers. The posted block cannot do it
    // later: it finds m_alive gone and returns at once.
    setPassPumpPosted(false);
    // Descriptors may still be referenced from the announce list or a queue; they go with us.
    m_announce.clear();
    m_cacheByAge.clear();
    m_ageSlots.clear();
    m_classOneStack.clear();
    m_classTwoQueue.clear();
    m_classThreeQueue.clear();
    m_descriptors.clear();
}

// Class 1 gives 0, class 3 gives 2 and any other number gives 1, so classes 0 and 2 share a queue
// and a load limit. The result also indexes m_inFlight and kMaxLoads; smaller is more urgent.
std::size_t ResourceStreamManager::queueIndex(int classification)
{
    if (classification == 1)
        return 0;
    return classification == 3 ? 2 : 1;
}

std::size_t ResourceStreamManager::waitingCount(int classification) const
{
    switch (queueIndex(classification)) {
    case 0: return m_classOneStack.size();
    case 1: return m_classTwoQueue.size();
    default: return m_classThreeQueue.size();
    }
}

bool ResourceStreamManager::isIdle() const
{
    return m_inFlight == std::array<std::int32_t, 3> {} && m_classOneStack.empty() && m_classTwoQueue.empty()
        && m_classThreeQueue.empty() && m_announce.empty();
}

std::shared_ptr<ResourceLoadDescriptor> ResourceStreamManager::descriptorFor(const std::string& resourceKey) const
{
    auto it = m_descriptors.find(resourceKey);
    return it == m_descriptors.end() ? nullptr : it->second;
}

void ResourceStreamManager::initialize(StartupDone done)
{
    // A second call changes nothing: the first `done` stays in place and no second catalogue load
    // starts.
    if (m_hasBeenInitialized) {
        TRACE_LINE(kTraceErr, "ResourceStreamManager has already been initialized.");
        return;
    }
    // Set before the stream call, because findOrCreate would otherwise trace the manager as not
    // initialized.
    m_hasBeenInitialized = true;
    m_catalogueDone = std::move(done);
    m_catalogSuccess.bind(this, &ResourceStreamManager::onCatalogLoadSuccess);
    m_catalogFailure.bind(this, &ResourceStreamManager::onCatalogLoadFailed);
    // The address doubles as the resource key; onCatalogLoadSuccess compares against it to tell
    // this catalogue from the bundled one.
    m_catalogAddress = m_downloader->getCDNCatalogAssetsXMLURL();
    stream(m_catalogAddress, IResourceStream::kClassNow, false, &m_catalogSuccess, &m_catalogFailure);
}

// The rules run in order: refused key, bundle prefix, then the revisions in the two catalogues.
// With revision 7 in the content catalogue and 5 in the bundled one the catalogue address wins;
// with 5 in both, the key itself is returned unchanged.
std::string ResourceStreamManager::decideWhichUrl(const std::string& resourceKey)
{
    if (AssetAddress::isRefusedKey(resourceKey))
        return {};
    if (hasPrefix(resourceKey, AssetAddress::kBundlePrefix))
        return AssetAddress::bundleFileName(resourceKey);

    const std::string base = m_downloader->getCDNBaseURL();
    const std::string catalogBase = m_downloader->getCDNCatalogURL();
    // A key that is not listed counts as -1, so it loses to a listed revision of 0 or more.
    auto revisionIn = [&](const AssetCatalog::Entries& catalog) {
        auto it = catalog.find(resourceKey);
        return it == catalog.end() ? -1 : AssetAddress::revisionValue(it->second);
    };
    const std::int32_t serverRevision = revisionIn(m_catalog);
    const std::int32_t bundleRevision = revisionIn(m_bundleCatalog);
    if (serverRevision == -1 && bundleRevision == -1) {
        // The content address is given without a closing "/" and keys without an opening one.
        if (!base.empty() && base.back() != '/' && !resourceKey.empty() && resourceKey.front() != '/')
            return base + "/" + resourceKey;
        // Joined as they are when either side is empty or already brings a slash; an empty base
        // gives the bare key.
        return base + resourceKey;
    }
    if (serverRevision > bundleRevision) {
        std::string address = catalogBase + resourceKey;
        // With text version 12, the key "data/a.xml" ends up as "data/a.xml?v=12" behind the
        // catalogue address, so a new version also means a new address.
        const std::size_t xml = address.find(".xml");
        if (xml != std::string::npos && xml > 0)
            address += "?v=" + std::to_string(xmlVersion());
        TRACE_LINE(kTraceVerb, "final url:  {}", address);
        return address;
    }
    return resourceKey;
}

bool ResourceStreamManager::isInCatalog(const std::string& resourceKey) const
{
    // Only the content catalogue is searched, not the bundled one, and a key listed with an empty
    // revision counts as absent.
    auto it = m_catalog.find(resourceKey);
    if (it != m_catalog.end() && !it->second.empty())
        return true;
    TRACE_LINE(kTraceVerb, "catalogRevision is EMPTY");
    return false;
}

void ResourceStreamManager::setResourceCacheSize(std::size_t bytes)
{
    TRACE_LINE(kTraceInfo, "size={}", bytes);
    // Moves the limit only. Cached resources stay until the next finished load runs age, which
    // then drops the oldest to get below it.
    m_cacheThreshold = bytes;
}

std::int32_t ResourceStreamManager::xmlVersion() const
{
    return m_xmlVersion ? m_xmlVersion() : 0;
}

// The source address is chosen once, on creation; a descriptor found again keeps its address even
// if a catalogue has arrived since. A missing initialization or an empty address is traced, but
// the descriptor is still created and returned.
ResourceStreamManager::DescriptorRef ResourceStreamManager::findOrCreate(
    const std::string& resourceKey, int classification)
{
    if (!m_hasBeenInitialized)
        TRACE_LINE(kTraceErr, "ResourceStreamManager has not been initialized.");
    // The splice moves the list node without invalidating its iterator, so the entry in m_ageSlots
    // stays right.
    if (auto it = m_descriptors.find(resourceKey); it != m_descriptors.end()) {
        // A resource asked for again is the most recent in the memory cache and keeps counting.
        if (auto slot = m_ageSlots.find(it->second.get()); slot != m_ageSlots.end())
            m_cacheByAge.splice(m_cacheByAge.end(), m_cacheByAge, slot->second);
        return it->second;
    }
    ConsoleLog::debug("first request for " + resourceKey);
    std::string address = decideWhichUrl(resourceKey);
    if (address.empty())
        TRACE_LINE(kTraceErr, "requested url {} could not be located in the catalog, or the bundle", resourceKey);
    TRACE_LINE(kTraceVerb, "{} :versionedURL", address);
    auto descriptor = std::make_shared<ResourceLoadDescriptor>(resourceKey, address, this, classification);
    m_descriptors.emplace(resourceKey, descriptor);
    return descriptor;
}

// The caller has already registered its pair, so a LOADING descriptor needs nothing more: the pair
// is answered when that load ends.
void ResourceStreamManager::requested(const DescriptorRef& descriptor, int classification)
{
    switch (descriptor->getStatus()) {
    case ResourceLoadDescriptor::SCHEDULED: setClassificationAndReschedule(descriptor, classification); break;
    case ResourceLoadDescriptor::LOADING: break;
    case ResourceLoadDescriptor::LOADED:
        m_announce.push_back(descriptor);
        wantPump();
        break;
    // A failure at class 3 asked for again at class 1 compares index 0 with 2 and is rearmed with
    // 4 tries. Class 2 after a failure at class 0 compares 1 with 1 and gets the old failure. A
    // failure still in the announce list is not rearmed, since its waiting callbacks are owed that
    // answer.
    case ResourceLoadDescriptor::LOAD_FAILED:
        // A failure already announced, asked for again at a more urgent class (a background
        // prefetch the player now opens), gets that class's tries instead of the old answer.
        if (queueIndex(classification) < queueIndex(descriptor->getClassification())
            && std::find(m_announce.begin(), m_announce.end(), descriptor) == m_announce.end()) {
            TRACE_LINE(kTraceInfo, "{} failed at class {}, loading again at class {}", descriptor->getResourceId(),
                descriptor->getClassification(), classification);
            descriptor->rearm(classification);
            schedule(descriptor);
            break;
        }
        // The stored failure is told again without a new load; forgetFailure is what lets the same
        // class try afresh.
        m_announce.push_back(descriptor);
        wantPump();
        break;
    // A descriptor waiting out a retry delay is queued at once; the status check in the timer's
    // block keeps it from being queued a second time.
    default: schedule(descriptor); break; // PENDING or RETRY
    }
}

bool ResourceStreamManager::stream(
    const std::string& resourceKey, int classification, bool skipVersioning, cppCallback* success, cppCallback* failure)
{
    TRACE_LINE(kTraceVerb, "key={} classification={} skipVersioning={}", resourceKey, classification, skipVersioning);
    auto descriptor = findOrCreate(resourceKey, classification);
    descriptor->registerForUpdates(success, failure);
    requested(descriptor, classification);
    return true;
}

bool ResourceStreamManager::stream(const std::string& resourceKey, int classification, bool skipVersioning,
    DescriptorCallback* success, DescriptorCallback* failure)
{
    TRACE_LINE(kTraceVerb, "key={} classification={} skipVersioning={}", resourceKey, classification, skipVersioning);
    auto descriptor = findOrCreate(resourceKey, classification);
    descriptor->registerForUpdates(success, failure);
    requested(descriptor, classification);
    return true;
}

void ResourceStreamManager::unregisterForUpdates(
    const std::string& resourceKey, cppCallback* success, cppCallback* failure)
{
    if (auto descriptor = descriptorFor(resourceKey))
        descriptor->unregisterForUpdates(success, failure);
    // A descriptor the memory cache dropped may still wait for its announcement.
    for (auto& waiting : m_announce) {
        if (waiting->getResourceId() == resourceKey)
            waiting->unregisterForUpdates(success, failure);
    }
}

void ResourceStreamManager::unregisterForUpdates(
    const std::string& resourceKey, DescriptorCallback* success, DescriptorCallback* failure)
{
    if (auto descriptor = descriptorFor(resourceKey))
        descriptor->unregisterForUpdates(success, failure);
    for (auto& waiting : m_announce) {
        if (waiting->getResourceId() == resourceKey)
            waiting->unregisterForUpdates(success, failure);
    }
}

// After this the next request for the key creates a new descriptor, with full tries and an address
// chosen from the catalogues as they are then.
void ResourceStreamManager::forgetFailure(const std::string& resourceKey)
{
    auto it = m_descriptors.find(resourceKey);
    if (it == m_descriptors.end() || it->second->getStatus() != ResourceLoadDescriptor::LOAD_FAILED)
        return;
    TRACE_LINE(kTraceInfo, "forgetting the failed load of {}", resourceKey);
    // A failed descriptor is never in the memory cache; the announce list keeps it alive until
    // its failure has been told.
    m_descriptors.erase(it);
}

// Nothing starts here: the descriptor waits in the queue of its own class until a pump takes it.
void ResourceStreamManager::schedule(const DescriptorRef& descriptor)
{
    switch (queueIndex(descriptor->getClassification())) {
    case 0: m_classOneStack.push_back(descriptor); break;
    case 1: m_classTwoQueue.push_back(descriptor); break;
    default: m_classThreeQueue.push_back(descriptor); break;
    }
    descriptor->schedule();
    wantPump();
}

// Matches by identity and does nothing when the descriptor is absent. The index must be that of
// the class it was queued under, so callers work it out before changing the class.
void ResourceStreamManager::RemoveDescriptorFromQueue(const DescriptorRef& descriptor, std::size_t queue)
{
    auto removeFrom = [&](auto& container) {
        auto it = std::find(container.begin(), container.end(), descriptor);
        if (it == container.end())
            return;
        TRACE_LINE(kTraceVerb, "found");
        container.erase(it);
    };
    switch (queue) {
    case 0: removeFrom(m_classOneStack); break;
    case 1: removeFrom(m_classTwoQueue); break;
    default: removeFrom(m_classThreeQueue); break;
    }
}

void ResourceStreamManager::setClassificationAndReschedule(const DescriptorRef& descriptor, int classification)
{
    // Compared by queue, so a class-0 request (queued as class 2) never demotes a class-1 entry.
    const std::size_t from = queueIndex(descriptor->getClassification());
    const std::size_t to = queueIndex(classification);
    // Only a waiting descriptor moves, and only forward. The class of a LOADING one must stay,
    // because loadCompleteOrFailed uses it to find the counter that startLoad raised.
    if (to >= from || descriptor->getStatus() != ResourceLoadDescriptor::SCHEDULED)
        return;
    RemoveDescriptorFromQueue(descriptor, from);
    descriptor->setClassification(classification);
    switch (to) {
    case 0: m_classOneStack.push_back(descriptor); break;
    // Only index 1 can get here: `to` is below `from`, and `from` is at most 2.
    default: m_classTwoQueue.push_back(descriptor); break;
    }
    wantPump();
}

void ResourceStreamManager::startLoad(const DescriptorRef& descriptor, std::size_t queue)
{
    // An entry whose status has changed since it was queued is passed over without taking a load
    // slot.
    if (descriptor->getStatus() != ResourceLoadDescriptor::SCHEDULED)
        return;
    // Counted before it starts: a load may end inside stream().
    ++m_inFlight[queue];
    descriptor->stream();
}

void ResourceStreamManager::startLoads()
{
    // A lower class starts only when every higher class has nothing waiting.
    while (!m_classOneStack.empty()) {
        // Returning here, rather than leaving the loop, holds the lower classes back. With 100
        // class-1 loads running and one more waiting, nothing else starts; with 100 running and
        // none waiting, class 2 may start.
        if (m_inFlight[0] >= kMaxLoads[0])
            return;
        DescriptorRef next = std::move(m_classOneStack.back());
        m_classOneStack.pop_back();
        startLoad(next, 0);
    }
    while (!m_classTwoQueue.empty()) {
        if (m_inFlight[1] >= kMaxLoads[1])
            return;
        DescriptorRef next = std::move(m_classTwoQueue.front());
        m_classTwoQueue.pop_front();
        startLoad(next, 1);
    }
    while (!m_classThreeQueue.empty()) {
        if (m_inFlight[2] >= kMaxLoads[2])
            return;
        DescriptorRef next = std::move(m_classThreeQueue.front());
        m_classThreeQueue.pop_front();
        startLoad(next, 2);
    }
}

void ResourceStreamManager::update()
{
    if (m_pumpNeeded) {
        // Cleared before the loads start, because a load that ends inside startLoads asks for
        // another pump and that request must survive.
        m_pumpNeeded = false;
        startLoads();
    }
    // Descriptors added while announcing wait for the next pump.
    std::vector<DescriptorRef> due;
    // Taken after startLoads, so a load that ended at once is announced in this same pump.
    due.swap(m_announce);
    for (auto& descriptor : due)
        descriptor->announceDoneAlready();
}

// Doubles with each failure: 1 gives 2^0 = 1 s, 3 gives 2^2 = 4 s. The clamp keeps 0 and below at
// 1 s and stops the growth at 2^30 s.
double ResourceStreamManager::retryDelay(std::int32_t failedTries)
{
    return std::ldexp(1.0, std::clamp(failedTries, 1, 31) - 1);
}

void ResourceStreamManager::scheduleRetry(ResourceLoadDescriptor& descriptor)
{
    // The block holds a weak reference, so a waiting retry does not by itself keep the descriptor
    // alive.
    std::weak_ptr<ResourceLoadDescriptor> weak = descriptor.weak_from_this();
    const double delay = retryDelay(descriptor.failedTries());
    TRACE_LINE(kTraceInfo, "retrying {} in {} s", descriptor.getResourceId(), delay);
    descriptor.setRetryTimer(RunLoop::main().performAfterDelay(delay, [this, weak] {
        auto retried = weak.lock();
        // A request of the key may have queued it again meanwhile.
        if (retried && retried->getStatus() == ResourceLoadDescriptor::RETRY)
            schedule(retried);
    }));
}

// Having an age slot is the test for being cached; a descriptor without one is left alone.
void ResourceStreamManager::drop(ResourceLoadDescriptor& descriptor)
{
    auto slot = m_ageSlots.find(&descriptor);
    if (slot == m_ageSlots.end())
        return;
    DescriptorRef held = *slot->second; // kept alive until this returns (or until announced)
    m_cacheByAge.erase(slot->second);
    m_ageSlots.erase(slot);
    // The minimum keeps the unsigned total from wrapping below zero.
    m_cacheSize -= std::min<std::size_t>(m_cacheSize, descriptor.getResourceSize());
    TRACE_LINE(kTraceVerb, "Dropped {} of size={}. New size={}", descriptor.getResourceId(),
        descriptor.getResourceSize(), m_cacheSize);
    auto it = m_descriptors.find(descriptor.getResourceId());
    // The entry goes only if the key still maps to this very descriptor, not to another one with
    // the same key.
    if (it != m_descriptors.end() && it->second.get() == &descriptor)
        m_descriptors.erase(it);
}

void ResourceStreamManager::age(ResourceLoadDescriptor& descriptor)
{
    // Added first, so the loop makes room for the newcomer. At the default limit of 10485760,
    // 10000000 cached plus 600000 new makes 10600000, and the oldest go until the total is below
    // the limit. A single resource above the limit empties the cache and still stays.
    m_cacheSize += descriptor.getResourceSize();
    // The descriptor just loaded is never dropped by its own arrival.
    while (!m_cacheByAge.empty() && m_cacheSize >= m_cacheThreshold)
        drop(*m_cacheByAge.front());
    auto self = descriptor.shared_from_this();
    m_cacheByAge.push_back(self);
    // Points at the node just added. List iterators stay valid until their node is erased, so
    // findOrCreate and drop reach it without a search.
    m_ageSlots[&descriptor] = std::prev(m_cacheByAge.end());
}

void ResourceStreamManager::loadCompleteOrFailed(ResourceLoadDescriptor& descriptor)
{
    std::int32_t& inFlight = m_inFlight[queueIndex(descriptor.getClassification())];
    inFlight = std::max(0, inFlight - 1);
    switch (descriptor.getStatus()) {
    case ResourceLoadDescriptor::LOADED: age(descriptor); break;
    case ResourceLoadDescriptor::RETRY: scheduleRetry(descriptor); break;
    default: break;
    }
    TRACE_LINE(kTraceVerb, "m_cacheSize={}, m_cacheByAge.count={}", m_cacheSize, m_cacheByAge.size());
    // A RETRY is not announced: its callbacks go on waiting until a try succeeds or the last one
    // fails.
    if (descriptor.getStatus() != ResourceLoadDescriptor::RETRY)
        m_announce.push_back(descriptor.shared_from_this());
    // Needed even with nothing to announce, since the freed slot may let a queued load start.
    wantPump();
}

void ResourceStreamManager::wantPump()
{
    m_pumpNeeded = true;
    // The flag alone serves an owner that calls update itself, and one posted pump covers every
    // request made until it runs.
    if (!m_pumpOnNextPass || m_passPumpPosted)
        return;
    setPassPumpPosted(true);
    // The manager may be gone when this block runs, so the weak reference is checked before any
    // member is touched.
    RunLoop::main().performOnMain([this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.lock())
            return;
        // Lowered before update, so that work arising during the pump can post the next one.
        setPassPumpPosted(false);
        // If the mode was switched off meanwhile, m_pumpNeeded stays set for the owner's next
        // update.
        if (m_pumpOnNextPass)
            update();
    });
}

void ResourceStreamManager::setPassPumpPosted(bool posted)
{
    // The shared count moves only when the flag changes, so a repeated false, as from the
    // destructor with nothing posted, cannot push it below zero.
    if (posted != m_passPumpPosted)
        s_postedPumps += posted ? 1 : -1;
    m_passPumpPosted = posted;
}

void ResourceStreamManager::onCatalogLoadSuccess(
    const std::string& resourceId, const std::uint8_t* bytes, std::size_t size)
{
    AssetCatalog::Entries* catalog = nullptr;
    if (resourceId == kBundleCatalogName)
        catalog = &m_bundleCatalog;
    else if (resourceId == m_catalogAddress)
        catalog = &m_catalog;
    if (catalog && bytes) {
        // Parsed into a separate result first, so a text that does not parse leaves the earlier
        // entries in place.
        auto parsed = AssetCatalog::parse(std::string_view(reinterpret_cast<const char*>(bytes), size), resourceId);
        if (parsed)
            *catalog = std::move(parsed).value();
        else
            TRACE_LINE(kTraceErr, "catalogAssetsXml did not parse: {}", parsed.error());
    }
    // Reported even after a parse error, so the start-up goes on with the entries it has; keys in
    // neither catalogue then resolve to the content base address.
    StartupDone::reportOnce(m_catalogueDone);
}

// Does not report m_catalogueDone, unlike a catalogue that arrived but did not parse. Without a
// popup presenter the failure goes to the console.
void ResourceStreamManager::onCatalogLoadFailed(const std::string& resourceId, const std::uint8_t*, std::size_t)
{
    if (auto& popups = ServerServices::current().popups)
        popups->showLoadingFailedPopUp();
    else
        ConsoleLog::error("loading failed (no popup presenter installed)");
    TRACE_LINE(kTraceErr, "catalogAssetsXml did not load from url: {}", resourceId);
}

} // namespace tessaly
