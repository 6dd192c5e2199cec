/*
 * Carries one resource through its load states. stream picks the source from the address (bundle
 * file, disk cache or network), and the loader answers through onLoadSuccess or onLoadFailure.
 * These set LOADED, RETRY or LOAD_FAILED and tell the manager; announceDoneAlready calls the
 * registered pairs once the state is final. An answer that arrives in a state other than LOADING
 * is dropped, so a late or repeated one changes nothing.
 */
#include "AssetManager/ResourceLoadDescriptor.h"

#include "AssetManager/AssetAddress.h"
#include "AssetManager/IContentDownloader.h"
#include "AssetManager/ImageCache.h"
#include "AssetManager/NSLoadBundleFileOperation.h"
#include "AssetManager/NSLoadCacheFileOperation.h"
#include "AssetManager/OperationQueue.h"
#include "AssetManager/ResourceStreamManager.h"
#include "server/Logger/TraceLog.h"
#include "ui/Image.h"

#include <algorithm>
#include <limits>

namespace tessaly {

namespace {
// statusName indexes this table with the status value, so a new status needs an entry here and a
// higher bound there.
constexpr const char* kStatusNames[] = { "PENDING", "SCHEDULED", "LOADING", "LOADED", "LOAD_FAILED", "RETRY" };
}

const char* ResourceLoadDescriptor::failureName(LoadFailure why)
{
    switch (why) {
    case LoadFailure::Failed: return "failed";
    case LoadFailure::Cancelled: return "cancelled";
    case LoadFailure::TimedOut: return "timed out";
    case LoadFailure::TooLarge: return "too large";
    }
    return "failed";
}

const char* ResourceLoadDescriptor::statusName(std::int32_t status)
{
    return status >= 0 && status < 6 ? kStatusNames[status] : "UNKNOWN";
}

// The count includes the first try: with 4, three plain failures give RETRY and the fourth gives
// LOAD_FAILED.
std::int32_t ResourceLoadDescriptor::triesFor(std::int32_t classification)
{
    if (classification == 0 || classification == 1)
        return 4;
    return classification == 2 ? 2 : 1;
}

ResourceLoadDescriptor::ResourceLoadDescriptor(
    std::string resourceId, std::string resourceUrl, ResourceStreamManager* manager, std::int32_t classification)
    : m_resourceId(std::move(resourceId))
    , m_resourceUrl(std::move(resourceUrl))
    , m_classification(classification)
    , m_retry_count(triesFor(classification))
    , m_manager(manager)
{
}

ResourceLoadDescriptor::~ResourceLoadDescriptor()
{
    // Stops a pending retry, so that it does not fire for a descriptor that is gone.
    if (m_retryTimer)
        m_retryTimer->invalidate();
}

template <class Callback>
void ResourceLoadDescriptor::registerPair(
    std::list<std::pair<Callback*, Callback*>>& list, Callback* onSuccess, Callback* onFailure)
{
    // Two nulls mean that the caller wants no answer, which is no error; a single null is logged
    // and the pair is not registered.
    if (!onSuccess && !onFailure)
        return;
    if (!onSuccess || !onFailure) {
        TRACE_LINE(kTraceErr, "(onSuccess == NULL && onFailure == NULL) || (onSuccess != NULL && onFailure != NULL)");
        return;
    }
    // Removing an equal pair first keeps the list free of duplicates: a pair registered again
    // moves to the end and is called once.
    list.remove(std::make_pair(onSuccess, onFailure));
    list.emplace_back(onSuccess, onFailure);
}

void ResourceLoadDescriptor::registerForUpdates(cppCallback* onSuccess, cppCallback* onFailure)
{
    registerPair(m_callbackList, onSuccess, onFailure);
}

void ResourceLoadDescriptor::registerForUpdates(DescriptorCallback* onSuccess, DescriptorCallback* onFailure)
{
    registerPair(m_objcCallbackList, onSuccess, onFailure);
}

void ResourceLoadDescriptor::unregisterForUpdates(cppCallback* onSuccess, cppCallback* onFailure)
{
    // Both pointers must match the registered pair; an unknown pair leaves the list as it was.
    m_callbackList.remove(std::make_pair(onSuccess, onFailure));
}

void ResourceLoadDescriptor::unregisterForUpdates(DescriptorCallback* onSuccess, DescriptorCallback* onFailure)
{
    m_objcCallbackList.remove(std::make_pair(onSuccess, onFailure));
}

void ResourceLoadDescriptor::setRetryTimer(TimerRef timer)
{
    // The old timer is stopped before it is replaced, so this descriptor holds at most one live
    // retry. Passing null only stops it.
    if (m_retryTimer)
        m_retryTimer->invalidate();
    m_retryTimer = std::move(timer);
}

void ResourceLoadDescriptor::schedule()
{
    if (m_status == SCHEDULED) {
        TRACE_LINE(kTraceErr, "m_status != SCHEDULED ({})", m_resourceId);
        return;
    }
    m_status = SCHEDULED;
}

// Gives a failed load a fresh set of tries under the new class. In other states it does nothing,
// so a load under way keeps its count; registered pairs stay in place.
void ResourceLoadDescriptor::rearm(std::int32_t classification)
{
    if (m_status != LOAD_FAILED)
        return;
    setRetryTimer(nullptr);
    m_classification = classification;
    m_retry_count = triesFor(classification);
    m_status = PENDING;
}

void ResourceLoadDescriptor::stream()
{
    if (m_status != PENDING && m_status != RETRY && m_status != SCHEDULED) {
        TRACE_LINE(kTraceErr, "m_status == PENDING || m_status == RETRY || m_status == SCHEDULED ({} is {})",
            m_resourceId, statusName(m_status));
        return;
    }
    // Set before a source is asked, because an answer given during the calls below would be
    // dropped in another state.
    m_status = LOADING;
    // Needs a descriptor already owned by a shared_ptr; otherwise shared_from_this throws.
    auto self = shared_from_this();
    if (!AssetAddress::isDownloadAddress(m_resourceUrl)) {
        m_manager->operationQueue().addOperation(NSLoadBundleFileOperation::initWithPath(m_resourceUrl, self));
    } else if (ImageCache::sharedImageCache().hasImageDataWithKey(m_resourceUrl)) {
        m_manager->operationQueue().addOperation(std::make_shared<NSLoadCacheFileOperation>(self, m_resourceUrl));
    } else {
        TRACE_LINE(kTraceVerb, "url is {}", m_resourceUrl);
        m_manager->downloader().makeRequest(m_resourceUrl, self);
    }
}

void ResourceLoadDescriptor::onLoadSuccess(std::vector<std::uint8_t> bytes)
{
    if (m_status != LOADING)
        return;
    // Any non-empty body is the resource: HTTP errors and cut-off bodies arrive as failures, so
    // small files (a 1x1 GIF, a short text) load.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        // A bad cache file must go, or stream would find it again at the next try and never reach
        // the download.
        if (ImageCache::sharedImageCache().hasImageDataWithKey(m_resourceUrl))
            ImageCache::sharedImageCache().deleteData(m_resourceUrl);
        // The status is still LOADING here, so onLoadFailure counts this as an ordinary failed
        // try.
        onLoadFailure(LoadFailure::Failed);
        return;
    }
    loaded(std::move(bytes));
}

void ResourceLoadDescriptor::loaded(std::vector<std::uint8_t> bytes)
{
    auto self = shared_from_this(); // the manager may drop other descriptors meanwhile
    m_status = LOADED;
    // The cast loses nothing, since onLoadSuccess refuses sizes above the 32-bit maximum.
    m_resourceSize = static_cast<std::uint32_t>(bytes.size());
    m_resourceObject = std::move(bytes);
    // Status, size and bytes are set before this call, because the manager receives the descriptor
    // as loaded. The disk write follows, and its failure is only logged.
    m_manager->loadCompleteOrFailed(*this);
    ImageCache& cache = ImageCache::sharedImageCache();
    // Content that came from the cache is still there and is not written again.
    if (!cache.hasImageDataWithKey(m_resourceUrl)) {
        if (Status stored = cache.storeData(m_resourceObject, m_resourceUrl); !stored)
            TRACE_LINE(kTraceVerb, "not cached: {}: {}", m_resourceUrl, stored.error());
    }
}

void ResourceLoadDescriptor::onLoadFailure(LoadFailure why)
{
    if (m_status != LOADING)
        return;
    TRACE_LINE(kTraceErr, "load failed: {} ({}) tries left={}", m_resourceUrl, failureName(why), m_retry_count);
    switch (why) {
    case LoadFailure::Cancelled:
    case LoadFailure::TooLarge: m_retry_count = 0; break;
    // A server that let one try time out gets one more, not the class's full count: each of
    // them would wait the whole time-out again.
    case LoadFailure::TimedOut: m_retry_count = std::min(m_retry_count, 2) - 1; break;
    case LoadFailure::Failed: m_retry_count -= 1; break;
    }
    // A time-out with 4 tries left gives min(4, 2) - 1 = 1, so RETRY; a second one gives 0, so
    // LOAD_FAILED. The clamp keeps a failure counted at 0 from leaving -1.
    m_retry_count = std::max(0, m_retry_count);
    m_status = m_retry_count > 0 ? RETRY : LOAD_FAILED;
    auto self = shared_from_this();
    m_manager->loadCompleteOrFailed(*this);
}

// Returns false and keeps the pairs while the load is unfinished, RETRY included. In a final state
// it calls the byte callbacks first, then the descriptor callbacks, and returns true even if both
// lists are empty.
bool ResourceLoadDescriptor::announceDoneAlready()
{
    if (m_status != LOADED && m_status != LOAD_FAILED)
        return false;
    auto self = shared_from_this(); // a callback may drop the manager's hold
    // Fixed before the loops, so that the remaining pairs hear the same outcome even if a callback
    // changes the status, as rearm does after a failure.
    const bool success = m_status == LOADED;
    // Each pair leaves the list before it is called: a callback may withdraw or add pairs.
    while (!m_callbackList.empty()) {
        // A pair that a callback adds to this list is called in the same pass, since the loop runs
        // until the list is empty.
        auto [onSuccess, onFailure] = m_callbackList.front();
        m_callbackList.pop_front();
        if (success && onSuccess)
            onSuccess->call(m_resourceId, getResourceObject(), m_resourceSize);
        else if (!success && onFailure)
            onFailure->call(m_resourceId, nullptr, 0);
    }
    while (!m_objcCallbackList.empty()) {
        auto [onSuccess, onFailure] = m_objcCallbackList.front();
        m_objcCallbackList.pop_front();
        DescriptorCallback* callback = success ? onSuccess : onFailure;
        if (callback)
            callback->invoke(*this);
    }
    return true;
}

std::shared_ptr<Image> ResourceLoadDescriptor::fetchUIImage() const
{
    // Null before the load is done, after a failure, and below when the bytes make no image. The
    // picture is not kept here, so each call goes to Image::fromData again.
    if (m_status != LOADED || m_resourceObject.empty())
        return nullptr;
    auto image = Image::fromData(m_resourceObject);
    return image ? *image : nullptr;
}

} // namespace tessaly
