#pragma once

#include "isoEngine/IWorldResourceManager.h"

namespace tessaly {

class ResourceStreamManager;

// The world's view of the asset stream manager: streaming, the pump, the memory budget and the
// building-art cache it owns.
class WorldResourceManager final : public IWorldResourceManager {
public:
    explicit WorldResourceManager(ResourceStreamManager& manager)
        : m_manager(manager)
    {
    }

    bool stream(const std::string& resourceKey, int classification, bool skipVersioning, cppCallback* success,
        cppCallback* failure) override;
    void unregisterForUpdates(const std::string& resourceKey, cppCallback* success, cppCallback* failure) override;
    void forgetFailure(const std::string& resourceKey) override;
    void update() override;
    bool isIdle() const override;
    void setResourceCacheSize(std::size_t bytes) override;
    BldManager* getBldManager() override;

private:
    ResourceStreamManager& m_manager;
};

} // namespace tessaly
