/*
 * Stores level and experience exactly as given, with no range check; the factory only forwards to
 * the constructor.
 */
#include "BITracker/BasePlayerStats.h"

namespace tessaly {

BasePlayerStats::BasePlayerStats(std::uint32_t level, std::int32_t experience)
    : level(level)
    , experience(experience)
{
}

BasePlayerStats BasePlayerStats::getInstanceWithLevel(std::uint32_t level, std::int32_t experience)
{
    return BasePlayerStats(level, experience);
}

} // namespace tessaly
