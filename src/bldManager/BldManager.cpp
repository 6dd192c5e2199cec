/*
 * Caches building art: loadArt makes an entry per description object and requests its file, and
 * onArtLoaded or onArtFailed later fills or drops that entry. m_bldCacheByDescription owns the
 * entries; the address groups and the age list hold raw pointers, which must be removed before an
 * entry is erased. Listeners register under a building's key and are dropped as they are told, so
 * they register again for further updates. Using loaded art moves it to the young end of the age
 * list, and shrinkBLDCache evicts from the old end.
 */
#include "bldManager/BldManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace tessaly {

BldManager::BldManager(IResourceStream* resourceStream, Gl* gl)
    : m_resourceStream(resourceStream)
    , m_gl(gl)
    , m_artLoaded(this, &BldManager::onArtLoaded)
    , m_artFailed(this, &BldManager::onArtFailed)
{
    log(LogLevel::Debug,
        "this=%p, m_bldCacheSizeThreshold=%zu, m_heroCacheSizeThreshold=%zu, m_textureCacheSizeThreshold=%zu",
        static_cast<void*>(this), m_bldCacheSizeThreshold, m_heroCacheSizeThreshold, m_textureCacheSizeThreshold);
}

void BldManager::log(LogLevel level, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminating zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ConsoleLog::write(level, std::string("BldManager: ") + buffer);
}

std::string BldManager::describe(const IBuildingArtDescription* description)
{
    if (!description)
        return "key=(none)";
    return "key=" + description->getstd_m_key() + ", title=" + description->getstd_m_title()
        + ", url=" + description->getstd_m_asset_url();
}

// The cache goes by description object, not by key: two descriptions with the same address get an
// entry and a request each. `keep` counts only when the entry is made; a later call with another
// value does not change it.
void BldManager::loadArt(const Description& description, int classification, cppCallback* callback, bool keep)
{
    if (!description) {
        log(LogLevel::Error, "loadArt: description");
        return;
    }
    log(LogLevel::Debug, "bd=%p, %s, classification=%d, callback=%p, keep=%d", static_cast<void*>(description.get()),
        describe(description.get()).c_str(), classification, static_cast<void*>(callback), keep);
    const std::string key = description->getstd_m_key();
    // Registered before the request goes out, so that an answer given during stream() finds its
    // listener.
    if (callback)
        registerForBuildingArtUpdate(key, callback);

    auto found = m_bldCacheByDescription.find(description.get());
    if (found == m_bldCacheByDescription.end()) {
        // No entry is made in this case, so a later loadArt tries again, and the listener stays
        // registered.
        if (!m_resourceStream) {
            log(LogLevel::Error, "loadArt: no resource stream manager for %s", describe(description.get()).c_str());
            return;
        }
        auto entry = std::make_unique<CachedBld>();
        entry->dontAge = keep;
        entry->description = description;
        entry->address = description->getstd_m_asset_url();
        CachedBld* raw = entry.get();
        // Both maps know the entry before the request is sent, because the callbacks find it by
        // address. The raw pointer survives the move below, which hands over ownership without
        // moving the entry.
        m_bldCacheByAddress[raw->address].push_back(raw);
        m_bldCacheByDescription.emplace(description.get(), std::move(entry));
        m_resourceStream->stream(raw->address, classification, false, &m_artLoaded, &m_artFailed);
        return;
    }
    CachedBld& entry = *found->second;
    if (!entry.art)
        return; // still loading (or failed): the listener hears of the art when it arrives
    touch(entry);
    // The art is here already, so the listeners are told within this call: the new one and any
    // others still registered under the key.
    if (hasListeners(key))
        announceArtUpdate(key);
}

// True only for art that was asked for and has not arrived; a description with no entry is neither
// pending nor loaded.
bool BldManager::isArtPending(const Description& description) const
{
    if (!description)
        return false;
    auto found = m_bldCacheByDescription.find(description.get());
    return found != m_bldCacheByDescription.end() && found->second->art == nullptr;
}

bool BldManager::isArtLoaded(const Description& description) const
{
    if (!description)
        return false;
    auto found = m_bldCacheByDescription.find(description.get());
    if (found == m_bldCacheByDescription.end()) {
        log(LogLevel::Debug, "bd=%p, %s is NOT cached or loaded", static_cast<void*>(description.get()),
            describe(description.get()).c_str());
        return false;
    }
    return found->second->art != nullptr;
}

void BldManager::registerForBuildingArtUpdate(const std::string& key, cppCallback* callback)
{
    if (!callback) {
        log(LogLevel::Error, "registerForBuildingArtUpdate: callback");
        return;
    }
    log(LogLevel::Debug, "name=%s, callback=%p", key.c_str(), static_cast<void*>(callback));
    Listeners& listeners = m_listeners[key];
    // The set answers whether the callback is known, the vector keeps the calling order.
    // Registering A, B and then A again leaves the order B, A.
    if (listeners.members.insert(callback).second) {
        listeners.order.push_back(callback);
        return;
    }
    // Registered already: it moves to the end, as if it registered now.
    if (listeners.order.back() == callback)
        return;
    std::erase(listeners.order, callback);
    listeners.order.push_back(callback);
}

void BldManager::unregisterForBuildingArtUpdate(const std::string& key, cppCallback* callback)
{
    if (!callback)
        return;
    // A running announcement walks its own vector by index, so the callback is blanked there, not
    // erased. If A and B are being told and A unregisters B, B's slot becomes null and B is
    // skipped, even if it has been deleted by then.
    for (Announcement& running : m_announcing) {
        if (*running.key == key)
            std::replace(
                running.listeners->begin(), running.listeners->end(), callback, static_cast<cppCallback*>(nullptr));
    }
    auto found = m_listeners.find(key);
    if (found == m_listeners.end() || found->second.members.erase(callback) == 0)
        return;
    std::erase(found->second.order, callback);
    // Empty records are removed so that a record found under a key has at least one listener;
    // registerForBuildingArtUpdate relies on that when it calls back() on the order.
    if (found->second.order.empty())
        m_listeners.erase(found);
}

void BldManager::ignoreArt(const Description& description, cppCallback* callback)
{
    log(LogLevel::Debug, "bd=%p, callback=%p", static_cast<void*>(description.get()), static_cast<void*>(callback));
    if (description && callback)
        unregisterForBuildingArtUpdate(description->getstd_m_key(), callback);
}

std::size_t BldManager::listenerCount(const std::string& key) const
{
    auto found = m_listeners.find(key);
    return found == m_listeners.end() ? 0 : found->second.order.size();
}

bool BldManager::hasListeners(const std::string& key) const
{
    return listenerCount(key) > 0;
}

void BldManager::announceArtUpdate(std::string key)
{
    log(LogLevel::Debug, "name=%s", key.c_str());
    auto found = m_listeners.find(key);
    if (found == m_listeners.end())
        return;
    // Each listener hears once; one that registers again while it runs waits for the next update.
    std::vector<cppCallback*> listeners = std::move(found->second.order);
    // The record goes before the first call, so a listener that registers while it runs starts a
    // fresh record and is not reached by this loop.
    m_listeners.erase(found);
    // The pointers lead to this call's own key and vector, which stay alive until pop_back. A
    // listener may call loadArt and start a nested announcement; that one removes its own record
    // before this one goes on.
    m_announcing.push_back({ &key, &listeners });
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        if (cppCallback* listener = listeners[i])
            listener->call(key);
    }
    m_announcing.pop_back();
}

// Moves the entry to the back of the age list, so the front is the least recently used. Kept
// entries never enter the list and so cannot be evicted.
void BldManager::touch(CachedBld& entry)
{
    if (entry.dontAge)
        return;
    // ageSlot is valid only while `aged` is set. The old place is removed first, since an entry
    // listed twice would leave a dangling pointer after its eviction.
    if (entry.aged)
        m_bldCacheByAge.erase(entry.ageSlot);
    entry.ageSlot = m_bldCacheByAge.insert(m_bldCacheByAge.end(), &entry);
    entry.aged = true;
}

// The cache keeps ownership: the pointer is good only until the entry is evicted.
BuildingFile* BldManager::getCachedArt(const IBuildingArtDescription* description)
{
    auto found = m_bldCacheByDescription.find(description);
    if (found == m_bldCacheByDescription.end() || !found->second->art)
        return nullptr;
    touch(*found->second);
    return found->second->art.get();
}

// Looks without touching, so asking here does not put off eviction.
const BuildingFile* BldManager::cachedArt(const IBuildingArtDescription* description) const
{
    auto found = m_bldCacheByDescription.find(description);
    return found == m_bldCacheByDescription.end() ? nullptr : found->second->art.get();
}

void BldManager::onArtLoaded(const std::string& address, const std::uint8_t* bytes, std::size_t size)
{
    auto group = m_bldCacheByAddress.find(address);
    // Only entries still without art are filled, so a repeated answer neither replaces art in use
    // nor counts its size twice.
    std::vector<CachedBld*> waiting;
    if (group != m_bldCacheByAddress.end()) {
        for (CachedBld* entry : group->second)
            if (!entry->art)
                waiting.push_back(entry);
    }
    if (waiting.empty()) {
        // Evicted meanwhile, or an answer repeated for art already held: nothing to fill.
        log(LogLevel::Debug, "filename=%s, resource=%p, size=%zu, cachedBLD is already removed", address.c_str(),
            static_cast<const void*>(bytes), size);
        return;
    }

    // Keys are copied out so that the announcing loop uses no entry, as a listener may have caused
    // it to be deleted.
    std::vector<std::string> keys;
    for (CachedBld* entry : waiting) {
        // The bytes are parsed once per waiting entry, so buildings that share a file each own
        // their art and each add its size.
        auto art = BuildingFile::load(address, bytes, size);
        if (!art) {
            // A file that cannot be read is art that failed: the entries stay without art.
            log(LogLevel::Error, "bld->art: filename=%s, size=%zu: %s", address.c_str(), size, art.error().c_str());
            break;
        }
        entry->art = std::move(art.value());
        entry->description->setBuildingHeight(entry->art->getBuildingHeight());
        // Kept art stays out of both the age list and the total, so the total covers only what
        // shrinkBLDCache can free.
        if (!entry->dontAge) {
            touch(*entry);
            m_bldCacheSize += entry->art->getSize();
        }
        log(LogLevel::Debug,
            "filename=%s, resource=%p, size=%zu, bld=%p, art=%p, art->size=%zu, bld->dontAge=%d, m_bldCacheSize=%zu, "
            "m_bldCacheByAge.size=%zu",
            address.c_str(), static_cast<const void*>(bytes), size, static_cast<void*>(entry),
            static_cast<void*>(entry->art.get()), entry->art->getSize(), entry->dontAge, m_bldCacheSize,
            m_bldCacheByAge.size());
        const std::string key = entry->description->getstd_m_key();
        // Entries can share a key, and one announcement already reaches its whole listener list.
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    // Listeners run last: they may ask for more art or shrink the cache.
    for (const std::string& key : keys) {
        if (hasListeners(key))
            announceArtUpdate(key);
    }
}

void BldManager::onArtFailed(const std::string& address, const std::uint8_t* bytes, std::size_t size)
{
    log(LogLevel::Error, "filename=%s, resource=%p, size=%zu", address.c_str(), static_cast<const void*>(bytes), size);
    // The buildings waiting for this file lose their entries, so that a later loadArt asks for the
    // file again instead of leaving the building invisible for the rest of the run. Listeners
    // stay registered and hear of the art when a later load brings it.
    auto group = m_bldCacheByAddress.find(address);
    if (group == m_bldCacheByAddress.end())
        return;
    // Gathered first, because the loop below removes elements from the group.
    std::vector<CachedBld*> failed;
    for (CachedBld* entry : group->second)
        if (!entry->art)
            failed.push_back(entry);
    if (failed.empty())
        return;
    // Entries without art have never been touched, so they are neither in the age list nor in the
    // total and need no clearing there.
    for (CachedBld* entry : failed) {
        // Must come before the next line, which frees the entry this pointer leads to.
        std::erase(group->second, entry);
        m_bldCacheByDescription.erase(entry->description.get()); // deletes the entry
    }
    if (group->second.empty())
        m_bldCacheByAddress.erase(group);
    if (m_resourceStream)
        m_resourceStream->forgetFailure(address);
}

bool BldManager::someoneWaitsFor(const std::string& address) const
{
    auto group = m_bldCacheByAddress.find(address);
    if (group == m_bldCacheByAddress.end())
        return false;
    return std::any_of(group->second.begin(), group->second.end(), [](const CachedBld* e) { return !e->art; });
}

// Evicts the least recently used art until the total is below `size`; a total equal to it still
// evicts. With art of 40 and then 60 and a size of 100, the 40 goes and the loop stops at 60. A
// size of 0 empties the whole age list.
void BldManager::shrinkBLDCache(std::size_t size)
{
    while (!m_bldCacheByAge.empty() && m_bldCacheSize >= size) {
        CachedBld* oldest = m_bldCacheByAge.front();
        log(LogLevel::Debug, "Deleting oldest bld: oldestBLD=%p, %s, bd=%p, art=%p", static_cast<void*>(oldest),
            describe(oldest->description.get()).c_str(), static_cast<void*>(oldest->description.get()),
            static_cast<void*>(oldest->art.get()));
        m_bldCacheByAge.pop_front();
        oldest->aged = false;
        const std::string address = oldest->address;
        auto group = m_bldCacheByAddress.find(address);
        if (group != m_bldCacheByAddress.end()) {
            std::erase(group->second, oldest);
            if (group->second.empty())
                m_bldCacheByAddress.erase(group);
        }
        // Another building waiting for the same file still needs the answer.
        if (m_resourceStream && !someoneWaitsFor(address))
            m_resourceStream->unregisterForUpdates(address, &m_artLoaded, &m_artFailed);
        // Clamped to the total, since the unsigned count would otherwise wrap to a huge value and
        // keep the loop evicting.
        if (oldest->art) // only loaded art is aged
            m_bldCacheSize -= std::min(m_bldCacheSize, oldest->art->getSize());
        m_bldCacheByDescription.erase(oldest->description.get()); // deletes the entry and its art
    }
}

void BldManager::onMemoryWarning()
{
    log(LogLevel::Info, "m_textureCacheSizeThreshold=%zu, m_bldCacheSizeThreshold=%zu, m_heroCacheSizeThreshold=%zu",
        m_textureCacheSizeThreshold, m_bldCacheSizeThreshold, m_heroCacheSizeThreshold);
    shrinkCollisionImageCache(m_heroCacheSizeThreshold);
    // Single precision, as the budget has always been cut: a quarter less per warning.
    const auto reduced = static_cast<std::size_t>(static_cast<float>(m_textureCacheSizeThreshold) * 75.0f / 100.0f);
    // The lasting budget drops only while the result stays above kWarningTrim: 1000 becomes 750 if
    // 750 is above it, and otherwise stays 1000, however many warnings come.
    if (reduced > kWarningTrim) {
        m_textureCacheSizeThreshold = reduced;
        log(LogLevel::Info, "Reducing Texture cache threshold. m_textureCacheSizeThreshold=%zu bytes",
            m_textureCacheSizeThreshold);
    }
    // This one trim goes down to the smaller of the two values, which can lie well below the
    // budget kept for later.
    shrinkTextureCache(std::min(m_textureCacheSizeThreshold, kWarningTrim));
}

} // namespace tessaly
