#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaly {

// The art and cache budgets for a device, chosen by its physical memory.
struct WorldBudgets {
    static constexpr std::size_t kMB = 1048576;
    static constexpr std::uint64_t kSmallDeviceLimit = 134217728; // below: a small device (128 MiB)
    static constexpr std::uint64_t kLargeDeviceMemory = 268435456; // from here: a large device (256 MiB)

    int artScale = 1; // 1: the art is not reduced (the reader's setting is left alone)
    int maxFramesPerAnimation = 7;
    std::size_t bldCacheSizeThreshold = 8 * kMB;
    std::size_t textureCacheSizeThreshold = 8 * kMB;
    std::size_t resourceCacheSize = 4 * kMB;

    static WorldBudgets forPhysicalMemory(std::uint64_t bytes);
    bool operator==(const WorldBudgets&) const = default;
};

} // namespace tessaly
