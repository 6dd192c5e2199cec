/*
 * Pins the results of the Utils helpers and of shuffle at their edges: zero, negative and huge
 * numbers, null and malformed values, and file names that would leave the caches folder. Longer
 * sets of cases are pairs of input and result run through a loop. The fixture supplies the
 * temporary home and puts the grouping separator back afterwards.
 */
#include "foundation/ApplicationHome.h"
#include "server/modelInterface/Shuffling.h"
#include "server/modelInterface/Utils.h"
#include "src/server/models/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tessaly::test {
namespace {

class UtilsTests : public ModelFixture { };

TEST_F(UtilsTests, CompactDurationAtItsBoundaries)
{
    // Zero units are dropped. Days, hours and minutes bring a trailing space that stays when
    // nothing follows, so 60 gives "1m ". Negative input counts as zero.
    const std::pair<int, const char*> cases[] = { { -5, "0s" }, { 0, "0s" }, { 1, "1s" }, { 59, "59s" }, { 60, "1m " },
        { 3600, "1h " }, { 3661, "1h 1m 1s" }, { 86399, "23h 59m 59s" }, { 86400, "1d " }, { 90061, "1d 1h 1m 1s" } };
    for (auto [seconds, text] : cases)
        EXPECT_EQ(Utils::getTimeFormat(seconds), text) << seconds;
}

TEST_F(UtilsTests, ClockDurationAtItsBoundaries)
{
    // From a full day on, only days are shown, rounded up: 86401 is one second past a day and
    // gives 2. The rounding must not overflow at the largest int: 2147483647 / 86400 is about
    // 24855.1, hence 24856.
    const std::pair<int, const char*> cases[]
        = { { -5, "00s" }, { 0, "00s" }, { 5, "05s" }, { 59, "59s" }, { 60, "01:00" }, { 125, "02:05" },
              { 3599, "59:59" }, { 3600, "01:00:00" }, { 3725, "01:02:05" }, { 86399, "23:59:59" }, { 86400, "1 days" },
              { 86401, "2 days" }, { 90000, "2 days" }, { 2147483647, "24856 days" } };
    for (auto [seconds, text] : cases)
        EXPECT_EQ(Utils::getReadableTimeFromSeconds(seconds), text) << seconds;
}

TEST_F(UtilsTests, ConvertToIntegerAndNullSafeText)
{
    // Values with nothing to convert, an array included, give -1, but text that isn't a number
    // gives 0. Fractions are cut: 2.9 gives 2.
    const std::pair<Value, int> cases[]
        = { { Value(""), -1 }, { Value(), -1 }, { Value::undefined(), -1 }, { Value("12"), 12 }, { Value(" -7"), -7 },
              { Value("abc"), 0 }, { Value(12), 12 }, { Value(2.9), 2 }, { Value::array(), -1 } };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(Utils::convertToInteger(text), number) << text.describe();
    EXPECT_EQ(Utils::checkStringNull(Value("")), std::nullopt);
    EXPECT_EQ(Utils::checkStringNull(Value()), std::nullopt);
    EXPECT_EQ(Utils::checkStringNull(Value("x")), "x");
}

TEST_F(UtilsTests, CurrencyGroupingUnderAFixedLocale)
{
    ProgramSettings::setGroupingSeparator(",");
    // Fractions are cut toward zero, so -1234.9 shows -1,234. NaN and 1e30 need their own
    // handling, because casting either to a 64-bit integer is undefined in C++.
    const std::pair<double, const char*> cases[]
        = { { 1234567.89, "1,234,567" }, { 0, "0" }, { 999, "999" }, { 1000, "1,000" }, { -1234.9, "-1,234" },
              { 0.99, "0" }, { std::nan(""), "0" }, { 1e30, "9,223,372,036,854,775,807" } };
    for (auto [number, text] : cases)
        EXPECT_EQ(Utils::numberToCurrencyString(number), text) << number;
    ProgramSettings::setGroupingSeparator(".");
    EXPECT_EQ(Utils::numberToCurrencyString(1234567), "1.234.567");
}

TEST_F(UtilsTests, DistanceAndCachePaths)
{
    EXPECT_FLOAT_EQ(Utils::distanceBetweenPointOne({ 1, 1 }, { 4, 5 }), 5.0f);
    const auto caches = ApplicationHome::current()->cachesFolder();
    // A link inside the caches folder that leads out of it.
    std::filesystem::create_directories(caches);
    // The name "outside/x" has no dots or leading slash, so only following this link on disk shows
    // that it leaves the folder.
    std::filesystem::create_directory_symlink(std::filesystem::temp_directory_path(), caches / "outside");
    const std::pair<const char*, std::optional<std::filesystem::path>> cases[] = {
        { "rating.txt", caches / "rating.txt" },
        { "language/CN", caches / "language" / "CN" },
        { "language/TW", caches / "language" / "TW" },
        { "language/RMB", caches / "language" / "RMB" },
        { "xmlVersion/3", caches / "xmlVersion" / "3" },
        { "", std::nullopt },
        { ".", std::nullopt },
        { "..", std::nullopt },
        { "../x", std::nullopt },
        { "language/../../x", std::nullopt },
        { "/etc/passwd", std::nullopt },
        { "language\\CN", std::nullopt },
        { "outside/x", std::nullopt },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Utils::getCacheDictPathForFile(name), expected) << name;
}

TEST_F(UtilsTests, ShuffleReachesEveryPermutationOfThree)
{
    // Every sequence of choices the shuffle can make for three elements: 3 x 2 x 1.
    std::set<std::vector<int>> seen;
    for (std::uint32_t first = 0; first < 3; ++first) {
        for (std::uint32_t second = 0; second < 2; ++second) {
            // One draw per position, the last with a single choice. A fourth draw makes at()
            // throw, and the check on next catches a missing one.
            std::vector<std::uint32_t> draws { first, second, 0 };
            std::size_t next = 0;
            std::vector<int> items { 1, 2, 3 };
            shuffle(items, [&] { return draws.at(next++); });
            EXPECT_EQ(next, 3u);
            seen.insert(items);
        }
    }
    // Six sequences giving six different results means none repeats, so uniform draws make every
    // order equally likely.
    EXPECT_EQ(seen.size(), 6u);

    std::vector<int> one { 9 };
    shuffle(one);
    EXPECT_EQ(one, std::vector<int> { 9 });
    std::vector<int> none;
    shuffle(none, []() -> std::uint32_t {
        ADD_FAILURE() << "no draw for an empty array";
        return 0;
    });
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace tessaly::test
