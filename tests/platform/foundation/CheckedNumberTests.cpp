/*
 * Pins down how a loosely typed Value becomes a 64-bit integer. checkedInteger accepts a text,
 * double, integer or boolean only when it is exactly a whole number inside the given range, and
 * otherwise hands back an error text instead of a rounded or clipped figure. The first test runs a
 * table of such values, the second looks at the wording and length of the error, and the third
 * goes the other way, from a double to a text that intValue can read.
 */
#include "foundation/CheckedNumber.h"
#include "foundation/StringUtils.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace tessaly {
namespace {

// One row of the table. The name only labels a failure, through SCOPED_TRACE.
struct FigureCase {
    const char* name;
    Value sent;
    NumberRange range;
    std::optional<std::int64_t> read; // none: refused
};

// A default-made range admits both ends of std::int64_t, so a refusal under kAny means the value
// itself has no 64-bit form.
const NumberRange kAny {};
const NumberRange kInt32 = NumberRange::int32();
// Runs from 0 to 2147483647, so -1000 is refused whether it comes as an integer, a double or a
// text.
const NumberRange kCount = NumberRange::nonNegative32();

TEST(CheckedNumberTests, FiguresAreTakenExactlyOrRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows at 2^63 mark an uneven edge. INT64_MAX is 2^63 - 1, which a double cannot hold, so
    // 2^63 is already one too many, while -2^63 is exactly INT64_MIN and is taken.
    const FigureCase cases[] = {
        // Texts: a number whole, or nothing.
        { "text 270", Value("270"), kInt32, 270 },
        { "text 5e+08", Value("5e+08"), kInt32, 500000000 },
        { "text -12", Value("-12"), kInt32, -12 },
        { "text 12.0", Value("12.0"), kInt32, 12 },
        { "text with a leading blank", Value(" 12"), kInt32, std::nullopt },
        { "text with a trailing letter", Value("12x"), kInt32, std::nullopt },
        { "empty text", Value(""), kInt32, std::nullopt },
        { "text +12", Value("+12"), kInt32, std::nullopt },
        { "text 0x10", Value("0x10"), kInt32, std::nullopt },
        { "text nan", Value("nan"), kInt32, std::nullopt },
        { "text inf", Value("inf"), kInt32, std::nullopt },
        { "text 0.5", Value("0.5"), kInt32, std::nullopt },
        { "text beyond 64 bits", Value("99999999999999999999"), kAny, std::nullopt },
        { "text INT64_MAX", Value("9223372036854775807"), kAny, std::numeric_limits<std::int64_t>::max() },
        { "text beyond int", Value("2147483648"), kInt32, std::nullopt },
        // Doubles, as AMF3 sends large and round figures.
        { "double 5e8", Value(5e8), kInt32, 500000000 },
        { "double 1e9", Value(1e9), kInt32, 1000000000 },
        { "double 2147483000", Value(2147483000.0), kInt32, 2147483000 },
        { "double -0", Value(-0.0), kInt32, 0 },
        { "double 0.5", Value(0.5), kInt32, std::nullopt },
        { "double NaN", Value(nan), kInt32, std::nullopt },
        { "double inf", Value(inf), kInt32, std::nullopt },
        { "double -inf", Value(-inf), kAny, std::nullopt },
        { "double 2^70", Value(std::ldexp(1.0, 70)), kAny, std::nullopt },
        { "double 2^63", Value(std::ldexp(1.0, 63)), kAny, std::nullopt },
        { "double -2^63", Value(-std::ldexp(1.0, 63)), kAny, std::numeric_limits<std::int64_t>::min() },
        { "double 2^31", Value(std::ldexp(1.0, 31)), kInt32, std::nullopt },
        // Integers and their range.
        { "integer 26", Value(26), kCount, 26 },
        { "integer -1000 as a count", Value(-1000), kCount, std::nullopt },
        { "double -1000 as a count", Value(-1000.0), kCount, std::nullopt },
        { "text -1000 as a count", Value("-1000"), kCount, std::nullopt },
        { "integer 2^40 as an int", Value::integer(std::int64_t(1) << 40), kInt32, std::nullopt },
        { "true", Value(true), kInt32, 1 },
        // No figure at all.
        { "null", Value(), kInt32, std::nullopt },
        { "a list", Value::array({ Value(1) }), kInt32, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = checkedInteger(c.sent, c.range);
        // Must be an ASSERT: it leaves the test before *read or error() is asked of a result that
        // went the other way.
        ASSERT_EQ(read.ok(), c.read.has_value()) << (read.ok() ? std::to_string(*read) : read.error());
        if (c.read)
            EXPECT_EQ(*read, *c.read);
        else
            EXPECT_FALSE(read.error().empty());
    }
}

TEST(CheckedNumberTests, RefusalNamesWhatWasSentShortly)
{
    EXPECT_EQ(checkedInteger(Value("12x"), kInt32).error(), "the text \"12x\" is not a number");
    EXPECT_EQ(checkedInteger(Value(-1000), kCount).error(), "the number -1000 is outside 0..2147483647");
    // The error quotes what was sent, so its length must not grow with the input: 100000 digits
    // still have to give fewer than 120 characters.
    const auto huge = checkedInteger(Value(std::string(100000, '7')), kInt32);
    ASSERT_FALSE(huge.ok());
    EXPECT_LT(huge.error().size(), 120u);
}

// The text a record keeps of a double reads back as the same figure through the game's own
// integer reader, which stops at the first character that is no digit.
TEST(CheckedNumberTests, WholeDoublesAreWrittenInFull)
{
    // The usual short form of 5e8 is "5e+08", from which a reader that stops at the first
    // non-digit would get 5 instead of 500000000.
    const std::pair<double, const char*> cases[] = {
        { 5e8, "500000000" }, { 1e9, "1000000000" }, { 2147483000.0, "2147483000" }, { -3.0, "-3" }, { 0.5, "0.5" },
        { 1e22, "1e+22" }, // beyond 64 bits: no integer reader takes it anyway
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(numberText(value), text);
        EXPECT_EQ(stringValueOf(Value(value)), text);
    }
    EXPECT_EQ(intValue(stringValueOf(Value(5e8))), 500000000);
}

} // namespace
} // namespace tessaly
