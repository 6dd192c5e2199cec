#pragma once

#include "AssetManager/DescriptorCallback.h"
#include "foundation/RunLoop.h"
#include "server/NetController/IResourceLoadDescriptor.h"
#include "server/assets/cppCallback.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

class Image;
class ResourceStreamManager;

// One resource of the asset pipeline: its key, source address, priority class, load state,
// remaining tries, the bytes once loaded and the callbacks waiting for them. The stream manager
// creates it, queues it and tells it when to load; the descriptor reads the application's
// resources or the disk cache, or downloads, keeps a copy of the bytes, writes new downloads to
// the disk cache, and announces the result when the manager pumps it. Main thread only.
class ResourceLoadDescriptor final : public IResourceLoadDescriptor,
                                     public std::enable_shared_from_this<ResourceLoadDescriptor> {
public:
    enum LoadStatus : std::int32_t { PENDING = 0, SCHEDULED = 1, LOADING = 2, LOADED = 3, LOAD_FAILED = 4, RETRY = 5 };
    static const char* statusName(std::int32_t status);
    // Tries for a classification: 4 for 0 and 1, 2 for 2, 1 for anything else.
    static std::int32_t triesFor(std::int32_t classification);

    // Only the stream manager constructs descriptors; it outlives them.
    ResourceLoadDescriptor(
        std::string resourceId, std::string resourceUrl, ResourceStreamManager* manager, std::int32_t classification);
    ~ResourceLoadDescriptor() override;
    ResourceLoadDescriptor(const ResourceLoadDescriptor&) = delete;
    ResourceLoadDescriptor& operator=(const ResourceLoadDescriptor&) = delete;

    std::string getResourceId() const { return m_resourceId; }
    std::string getResourceUrl() const { return m_resourceUrl; }
    std::int32_t getClassification() const { return m_classification; }
    void setClassification(std::int32_t classification) { m_classification = classification; }
    // Still owned by the descriptor; null until loaded.
    const std::uint8_t* getResourceObject() const
    {
        return m_resourceObject.empty() ? nullptr : m_resourceObject.data();
    }
    std::uint32_t getResourceSize() const { return m_resourceSize; }
    std::int32_t getStatus() const { return m_status; }
    std::int32_t getRetryCount() const { return m_retry_count; }
    // Failed tries so far.
    std::int32_t failedTries() const { return triesFor(m_classification) - m_retry_count; }

    // A pair is held once: registering it again moves it to the back. Both or neither must be
    // given; a half pair is refused (and reported).
    void registerForUpdates(cppCallback* onSuccess, cppCallback* onFailure);
    void registerForUpdates(DescriptorCallback* onSuccess, DescriptorCallback* onFailure);
    void unregisterForUpdates(cppCallback* onSuccess, cppCallback* onFailure);
    void unregisterForUpdates(DescriptorCallback* onSuccess, DescriptorCallback* onFailure);
    std::size_t callbackCount() const { return m_callbackList.size() + m_objcCallbackList.size(); }

    void schedule();
    void stream();
    // A failed load asked for again at a more urgent class: back to PENDING with that class's
    // tries, so it is queued like a first request.
    void rearm(std::int32_t classification);

    // IResourceLoadDescriptor: the result of a file read or a download. Empty bytes are a
    // failed try. A result that arrives when no load is under way is ignored.
    void onLoadSuccess(std::vector<std::uint8_t> bytes) override;
    void onLoadFailure(LoadFailure why) override;
    static const char* failureName(LoadFailure why);

    // Calls every waiting pair once, success or failure; answers whether the load had ended.
    bool announceDoneAlready();

    // The loaded bytes as a picture; null before loading or when they do not decode.
    std::shared_ptr<Image> fetchUIImage() const;

    // A retry waiting on the clock after a failed try (see ResourceStreamManager).
    void setRetryTimer(TimerRef timer);

private:
    template <class Callback>
    static void registerPair(
        std::list<std::pair<Callback*, Callback*>>& list, Callback* onSuccess, Callback* onFailure);
    void loaded(std::vector<std::uint8_t> bytes);

    std::string m_resourceId;
    std::string m_resourceUrl;
    std::int32_t m_classification;
    std::int32_t m_retry_count;
    std::int32_t m_status = PENDING;
    std::vector<std::uint8_t> m_resourceObject;
    std::uint32_t m_resourceSize = 0;
    std::list<std::pair<cppCallback*, cppCallback*>> m_callbackList;
    std::list<std::pair<DescriptorCallback*, DescriptorCallback*>> m_objcCallbackList;
    ResourceStreamManager* m_manager;
    TimerRef m_retryTimer;
};

} // namespace tessaly
