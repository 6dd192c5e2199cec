/*
 * Checks a clock driven by hand, the system clock, the conversion of seconds to microseconds, and
 * the local time zone. Both clocks offer a wall time, which may be set back, and a monotonic
 * count, which may not. The zone tests change the TZ variable of the whole process, so their
 * fixture saves it and calls TimeZone::reset() after each change.
 */
#include "foundation/Clock.h"
#include "foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tessaly {
namespace {

TEST(ManualClock, MovesOnlyWhenToldAndNeverBackwards)
{
    ManualClock clock(1000.5);
    EXPECT_DOUBLE_EQ(clock.now(), 1000.5);
    const auto start = clock.monotonicMicros();
    clock.advance(0.000001);
    // 1000.5 s is 1000500000 microseconds, and the advance adds one.
    EXPECT_EQ(clock.wallMicros(), 1000500001);
    clock.advance(-5);
    EXPECT_EQ(clock.monotonicMicros() - start, 1);

    clock.setWallTime(50); // the user sets the date back: timers are unaffected
    EXPECT_DOUBLE_EQ(clock.now(), 50);
    EXPECT_EQ(clock.monotonicMicros() - start, 1);
    EXPECT_TRUE(clock.isManual());
}

TEST(SystemClock, WallTimeHasMicrosecondsAndMonotonicTimeMovesForward)
{
    auto clock = SystemClock::shared();
    const double wall = clock->now();
    // std::time drops the fraction, so a gap of nearly one second is normal.
    EXPECT_NEAR(wall, static_cast<double>(std::time(nullptr)), 2.0);
    const auto first = clock->monotonicMicros();
    // Two readings may fall in the same microsecond, hence LE and not LT.
    EXPECT_LE(first, clock->monotonicMicros());
    EXPECT_FALSE(clock->isManual());
}

TEST(Clock, ToMicrosRoundsAndClampsNonsense)
{
    EXPECT_EQ(Clock::toMicros(0.05), 50000);
    EXPECT_EQ(Clock::toMicros(1.0 / 3), 333333);
    EXPECT_EQ(Clock::toMicros(std::nan("")), 0);
    // Figures far beyond 64 bits must at least keep their sign.
    EXPECT_GT(Clock::toMicros(1e300), 0);
    EXPECT_LT(Clock::toMicros(-1e300), 0);
}

// Sets TZ for one test and restores the machine's setting afterwards.
class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stays empty when TZ is unset, so TearDown can tell that from a TZ set to an empty text.
        if (const char* tz = std::getenv("TZ"))
            m_saved = tz;
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        TimeZone::reset();
    }
    void use(const char* tz)
    {
        setenv("TZ", tz, 1);
        TimeZone::reset();
    }

    std::optional<std::string> m_saved;
};

TEST_F(TimeZoneTest, OffsetIsSecondsEastOfUtcAndFollowsAReset)
{
    const double instant = 1298937600.0; // 2011-03-01 00:00:00 UTC
    struct Case {
        const char* tz;
        long offset;
        const char* text;
    };
    // In a POSIX TZ text the sign counts westwards, so "CST-8" lies eight hours east of UTC and
    // its offset is +28800.
    const Case cases[] = {
        { "UTC0", 0, "2011-03-01 00:00:00" },
        { "CST-8", 8 * 3600, "2011-03-01 08:00:00" },
        { "EST5", -5 * 3600, "2011-02-28 19:00:00" },
        { "IST-5:30", 5 * 3600 + 1800, "2011-03-01 05:30:00" },
    };
    for (const auto& c : cases) {
        use(c.tz);
        EXPECT_EQ(TimeZone::secondsFromGMT(instant), c.offset) << c.tz;
        EXPECT_EQ(TimeZone::localTimeText(instant), c.text) << c.tz;
    }
    // The zone of the last row is still in use here, and the 0.75 s is cut off, not rounded up.
    EXPECT_EQ(TimeZone::localTimeText(instant + 0.75, "%H:%M:%S"), "05:30:00");
}

TEST_F(TimeZoneTest, DaylightSavingIsTakenAtTheGivenInstant)
{
    use("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(TimeZone::secondsFromGMT(1298937600.0), 3600); // March 1st
    EXPECT_EQ(TimeZone::secondsFromGMT(1309478400.0), 7200); // July 1st
}

} // namespace
} // namespace tessaly
