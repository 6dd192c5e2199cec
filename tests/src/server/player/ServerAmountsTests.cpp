// Sums of a held amount and one the server sent stay within 32 bits.
#include "server/player/ServerAmounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tessaly {
namespace {

constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();

TEST(ServerAmountsTest, ASumStopsAtEitherEndOfTheRange)
{
    // The added amount is 64 bits wide while the held one and the result are 32, so an addend far
    // outside the result's range is a legal input.
    struct Case {
        std::int32_t held;
        std::int64_t added;
        std::int32_t expected;
    };
    // The most and least amounts together give 2147483647 - 2147483648 = -1, which fits and is not
    // clamped. The last two rows would overflow even a 64-bit addition, so widening the held
    // amount and adding is not enough.
    const Case cases[] = {
        { 100, 20, 120 },
        { 100, -20, 80 },
        { 100, kMost, kMost },
        { 100, kLeast, kLeast + 100 },
        { -100, kLeast, kLeast },
        { kMost, 1, kMost },
        { kMost, kMost, kMost },
        { kLeast, -1, kLeast },
        { kLeast, kLeast, kLeast },
        { kMost, kLeast, -1 },
        { 0, std::numeric_limits<std::int64_t>::max(), kMost },
        { -1, std::numeric_limits<std::int64_t>::min(), kLeast },
        { 1, std::numeric_limits<std::int64_t>::max(), kMost },
    };
    for (const Case& c : cases)
        EXPECT_EQ(addServerAmount(c.held, c.added, "a test's amount"), c.expected) << c.held << " + " << c.added;
}

} // namespace
} // namespace tessaly
