/*
 * Picks one of three budget sets by memory size; the middle range, 128 MiB up to but excluding 256
 * MiB, keeps the struct's defaults.
 */
#include "isoEngine/WorldBudgets.h"

namespace tessaly {

WorldBudgets WorldBudgets::forPhysicalMemory(std::uint64_t bytes)
{
    WorldBudgets budgets;
    // Zero bytes also lands here.
    if (bytes < kSmallDeviceLimit) {
        budgets.artScale = 2;
        budgets.maxFramesPerAnimation = 10;
        budgets.bldCacheSizeThreshold = 4 * kMB;
        budgets.textureCacheSizeThreshold = 7 * kMB;
        budgets.resourceCacheSize = 2 * kMB;
    } else if (bytes >= kLargeDeviceMemory) {
        // artScale stays 1 on this branch.
        budgets.maxFramesPerAnimation = 10;
        budgets.bldCacheSizeThreshold = 24 * kMB;
        budgets.textureCacheSizeThreshold = 24 * kMB;
        budgets.resourceCacheSize = 10 * kMB;
    }
    return budgets;
}

} // namespace tessaly
