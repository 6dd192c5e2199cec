#pragma once

#include "isoEngine/building/IBuildingArtFacts.h"

namespace tessaly {

class BldManager;

// The art facts read from the building-art cache: unknown until the art has arrived.
class BldManagerArtFacts final : public IBuildingArtFacts {
public:
    explicit BldManagerArtFacts(const BldManager& cache)
        : m_cache(cache)
    {
    }

    int headerFlags(const std::shared_ptr<IBuildingArtDescription>& description) const override;
    int frameCount(const std::shared_ptr<IBuildingArtDescription>& description, int state) const override;

private:
    const BldManager& m_cache;
};

} // namespace tessaly
