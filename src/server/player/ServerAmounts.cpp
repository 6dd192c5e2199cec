/*
 * Adds in 64 bits and cuts the result to the 32-bit range.
 */
#include "server/player/ServerAmounts.h"

#include "server/Logger/TraceLog.h"

#include <limits>

namespace tessaly {

std::int32_t addServerAmount(std::int32_t held, std::int64_t added, std::string_view what)
{
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<std::int32_t>::min();
    std::int64_t sum = 0;
    // Only a huge amount overflows here, and its sign tells which end was passed.
    if (__builtin_add_overflow(std::int64_t(held), added, &sum))
        sum = added > 0 ? kMost : kLeast;
    // 2147483000 + 1000 is 2147484000, so the result is 2147483647.
    if (sum > kMost || sum < kLeast) {
        const std::int64_t bound = sum > kMost ? kMost : kLeast;
        TRACE_LINE(kTraceWarn, "{}: {} + {} is out of range, kept at {}", what, held, added, bound);
        return std::int32_t(bound);
    }
    return std::int32_t(sum);
}

} // namespace tessaly
