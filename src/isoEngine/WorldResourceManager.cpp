/*
 * Adapts the stream manager to the interface the world streams through: every call goes straight
 * to m_manager, with no checks or bookkeeping added.
 */
#include "isoEngine/WorldResourceManager.h"

#include "AssetManager/ResourceStreamManager.h"

namespace tessaly {

bool WorldResourceManager::stream(
    const std::string& resourceKey, int classification, bool skipVersioning, cppCallback* success, cppCallback* failure)
{
    // Both callbacks pass through as raw pointers, neither kept nor deleted here.
    return m_manager.stream(resourceKey, classification, skipVersioning, success, failure);
}

void WorldResourceManager::unregisterForUpdates(
    const std::string& resourceKey, cppCallback* success, cppCallback* failure)
{
    m_manager.unregisterForUpdates(resourceKey, success, failure);
}

void WorldResourceManager::forgetFailure(const std::string& resourceKey)
{
    m_manager.forgetFailure(resourceKey);
}

void WorldResourceManager::update()
{
    m_manager.update();
}

bool WorldResourceManager::isIdle() const
{
    return m_manager.isIdle();
}

void WorldResourceManager::setResourceCacheSize(std::size_t bytes)
{
    m_manager.setResourceCacheSize(bytes);
}

BldManager* WorldResourceManager::getBldManager()
{
    // Taken from a reference, so never null; the caller must not delete it.
    return &m_manager.getBldManager();
}

} // namespace tessaly
