/*
 * Reads header flags and frame counts straight from the cached art on each call and stores
 * nothing, so an answer can turn from unknown to known between calls.
 */
#include "isoEngine/building/BldManagerArtFacts.h"

#include "bldManager/BldManager.h"

namespace tessaly {

int BldManagerArtFacts::headerFlags(const std::shared_ptr<IBuildingArtDescription>& description) const
{
    const BuildingFile* art = m_cache.cachedArt(description.get());
    return art ? art->flags() : kUnknownFlags;
}

int BldManagerArtFacts::frameCount(const std::shared_ptr<IBuildingArtDescription>& description, int state) const
{
    const BuildingFile* art = m_cache.cachedArt(description.get());
    if (!art)
        return kUnknownFrameCount;
    // A count of zero or less is reported as unknown too.
    const int count = art->frameCount(state);
    return count > 0 ? count : kUnknownFrameCount;
}

} // namespace tessaly
