#include "foundation/HeapSettings.h"

#include <climits>

#include <malloc.h>

namespace tessaly {

bool HeapSettings::setThresholds(std::size_t trimBytes, std::size_t mapBytes)
{
    const auto clampToInt = [](std::size_t bytes) { return bytes > std::size_t(INT_MAX) ? INT_MAX : int(bytes); };
    // Either set value also stops the allocator from moving the thresholds by itself.
    const bool trim = mallopt(M_TRIM_THRESHOLD, clampToInt(trimBytes)) == 1;
    const bool map = mallopt(M_MMAP_THRESHOLD, clampToInt(mapBytes)) == 1;
    return trim && map;
}

bool HeapSettings::setFastLists(bool on)
{
    // The allocator's default largest fast block (64 * sizeof(std::size_t) / 4), or none.
    return mallopt(M_MXFAST, on ? int(64 * sizeof(std::size_t) / 4) : 0) == 1;
}

bool HeapSettings::keepFreedHeapForReuse()
{
    const bool thresholds = setThresholds(kTrimBytes, kMapBytes);
    const bool fast = setFastLists(false);
    return thresholds && fast;
}

bool HeapSettings::returnFreedHeap()
{
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

HeapSettings::Use HeapSettings::use()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return { info.uordblks + info.hblkhd, info.fordblks };
#else
    return {};
#endif
}

} // namespace tessaly
