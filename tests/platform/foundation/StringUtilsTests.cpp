/*
 * Pins down how text and loosely typed values are read as numbers, flags and strings, and how the
 * string helpers treat edge cases. The numeric readers take the leading part that makes sense,
 * give zero when there is none, and clamp what does not fit. Value readers apply the same reading
 * to numbers sent as text. Many cases sit in tables whose loop prints the input on failure, so a
 * new rule usually needs just one more row.
 */
#include "foundation/StringUtils.h"
#include "foundation/Value.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tessaly;

namespace {

struct IntCase {
    const char* text;
    std::int32_t expected;
};

TEST(StringUtilsTest, IntValueReadsLikeTheDevice)
{
    // Leading white space and one sign are accepted, then digits up to the first other character.
    // So "1e5" stops at the e and gives 1, and "- 5" gives 0 because a space follows the sign. The
    // 26-digit rows make sure that clamping also holds for numbers too long for 64 bits.
    const IntCase cases[] = {
        { "42", 42 },
        { "  \t\n-17", -17 },
        { "+8", 8 },
        { "12abc", 12 },
        { "3.99", 3 },
        { "1e5", 1 },
        { "abc", 0 },
        { "", 0 },
        { "-", 0 },
        { "- 5", 0 },
        { "007", 7 },
        { "2147483647", 2147483647 },
        { "2147483648", std::numeric_limits<std::int32_t>::max() },
        { "-2147483648", std::numeric_limits<std::int32_t>::min() },
        { "-2147483649", std::numeric_limits<std::int32_t>::min() },
        { "99999999999999999999999999", std::numeric_limits<std::int32_t>::max() },
        { "-99999999999999999999999999x", std::numeric_limits<std::int32_t>::min() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(intValue(c.text), c.expected) << '"' << c.text << '"';
}

TEST(StringUtilsTest, LongLongValueClampsAtSixtyFourBits)
{
    EXPECT_EQ(longLongValue("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(longLongValue("9223372036854775808"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(longLongValue("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    // This has one digit more than the limit, so the reader must stop accumulating before the
    // value overflows.
    EXPECT_EQ(longLongValue("-92233720368547758090"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(longLongValue(" 100001234567 users"), 100001234567LL);
}

TEST(StringUtilsTest, DoubleValueReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        double expected;
    };
    // An exponent counts only if it has digits, so "1e" and "1e+" both read as 1. The words "inf"
    // and "nan" are not numbers here, although the C library's strtod accepts them. "1e-400" is
    // too small for a double and becomes 0.
    const Case cases[] = {
        { "1.5", 1.5 },
        { "  -0.25kg", -0.25 },
        { "+.5", 0.5 },
        { "3.", 3.0 },
        { "1e3", 1000.0 },
        { "2E-2", 0.02 },
        { "1e", 1.0 },
        { "1e+", 1.0 },
        { "7.5.1", 7.5 },
        { ".", 0.0 },
        { "inf", 0.0 },
        { "nan", 0.0 },
        { "abc", 0.0 },
        { "1e-400", 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(doubleValue(c.text), c.expected) << '"' << c.text << '"';
    // Overflow clamps to the largest finite double instead of producing infinity.
    EXPECT_EQ(doubleValue("1e400"), std::numeric_limits<double>::max());
    // Exact comparison matters for both signs: EXPECT_DOUBLE_EQ allows a few units in the last
    // place and would accept infinity as equal to the largest double.
    EXPECT_EQ(doubleValue("-1e400"), -std::numeric_limits<double>::max());
}

TEST(StringUtilsTest, BoolValueLooksAtTheFirstSignificantCharacter)
{
    // Spaces, a sign and leading zeros are passed over, and the next character decides. "+0001"
    // comes down to 1 and is true, while "0.5" comes down to the point and is false.
    for (const char* yes : { "YES", "yes", "true", "T", "1", " 12", "+0001", "-3", "y" })
        EXPECT_TRUE(boolValue(yes)) << yes;
    for (const char* no : { "NO", "false", "0", "", "  ", "000", "0.5", "abc", "-" })
        EXPECT_FALSE(boolValue(no)) << no;
}

TEST(StringUtilsTest, LenientValueReadersFollowTheDeviceRules)
{
    // A default-constructed Value holds nothing and reads as the zero, empty or false of the type
    // asked for.
    Value absent;
    EXPECT_EQ(intValueOf(absent), 0);
    EXPECT_EQ(doubleValueOf(absent), 0.0);
    EXPECT_EQ(stringValueOf(absent), "");
    EXPECT_FALSE(boolValueOf(absent));

    // Numbers sent as text.
    EXPECT_EQ(intValueOf(Value("25 coins")), 25);
    EXPECT_DOUBLE_EQ(doubleValueOf(Value("0.75")), 0.75);
    EXPECT_TRUE(boolValueOf(Value("1")));
    EXPECT_EQ(longLongValueOf(Value("100001234567")), 100001234567LL);

    // Text read from numbers gives the decimal text.
    EXPECT_EQ(stringValueOf(Value(42)), "42");
    EXPECT_EQ(stringValueOf(Value::integer(-7)), "-7");
    EXPECT_EQ(stringValueOf(Value(0.1)), "0.1");
    EXPECT_EQ(stringValueOf(Value(3.0)), "3");
    EXPECT_EQ(stringValueOf(Value(true)), "1");

    // Doubles truncate toward zero and clamp; NaN reads as 0.
    EXPECT_EQ(intValueOf(Value(-2.9)), -2);
    EXPECT_EQ(intValueOf(Value(1e20)), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(longLongValueOf(Value(-1e30)), std::numeric_limits<std::int64_t>::min());
    // Converting NaN to an integer is undefined in C++, so the reader has to handle it before any
    // cast.
    EXPECT_EQ(intValueOf(Value(std::nan(""))), 0);
    // Five billion must clamp; keeping only the low 32 bits would give 705032704.
    EXPECT_EQ(intValueOf(Value::integer(5000000000LL)), std::numeric_limits<std::int32_t>::max());

    // Kinds with no number in them.
    EXPECT_EQ(intValueOf(Value::array({ Value(1) })), 0);
    EXPECT_EQ(stringValueOf(Value::dictionary({ { "a", Value(1) } })), "");
}

TEST(StringUtilsTest, SplitKeepsEmptyParts)
{
    using V = std::vector<std::string>;
    // The result has one part more than there are separators, so a trailing "#" leaves an empty
    // last part and empty text gives one empty part. An empty separator does not split at all.
    EXPECT_EQ(split("energy#", "#"), (V { "energy", "" }));
    EXPECT_EQ(split("a#b#c", "#"), (V { "a", "b", "c" }));
    EXPECT_EQ(split("#", "#"), (V { "", "" }));
    EXPECT_EQ(split("", "#"), (V { "" }));
    EXPECT_EQ(split("a::b", "::"), (V { "a", "b" }));
    EXPECT_EQ(split("abc", ""), (V { "abc" }));
}

TEST(StringUtilsTest, ReplaceAllDoesNotRescanReplacements)
{
    EXPECT_EQ(
        replaceAll("<Newspaper>x</Newspaper>", "<Newspaper>", "<root><Newspaper>"), "<root><Newspaper>x</Newspaper>");
    // The search goes on after the inserted text. Each of the three letters is replaced once,
    // giving six, where rescanning would never end.
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replaceAll("aaaa", "aa", "b"), "bb");
    // An empty pattern would match at every position, so it leaves the text unchanged.
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAll("abc", "abc", ""), "");
}

TEST(StringUtilsTest, PrefixSuffixContains)
{
    EXPECT_TRUE(hasPrefix("zh_cn/", "zh"));
    EXPECT_FALSE(hasPrefix("zh", "zh_cn/"));
    EXPECT_TRUE(hasSuffix("file.xml", ".xml"));
    // The suffix is longer than the text, so lengths must be compared before the tail is taken.
    EXPECT_FALSE(hasSuffix("xml", ".xml"));
    EXPECT_TRUE(contains("text_manager_ui", "manager"));
    EXPECT_TRUE(contains("anything", ""));
}

TEST(StringUtilsTest, CaseInsensitiveCompareFoldsAsciiOnly)
{
    EXPECT_TRUE(equalsIgnoringCase("SetUDID", "setudid"));
    EXPECT_FALSE(equalsIgnoringCase("setudid", "setudi"));
    // By raw bytes "B" sorts before "a", so this holds only if both sides are folded before
    // comparing.
    EXPECT_LT(compareIgnoringCase("apple", "Banana"), 0);
    EXPECT_GT(compareIgnoringCase("b", "A"), 0);
    EXPECT_LT(compareIgnoringCase("ab", "ABC"), 0);
    // Non-ASCII bytes are compared as they are: no folding of "É" to "é".
    EXPECT_FALSE(equalsIgnoringCase("\xC3\x89", "\xC3\xA9"));
    EXPECT_EQ(toUpperAscii("abc-\xC3\xA9"), "ABC-\xC3\xA9");
}

TEST(StringUtilsTest, LastPathComponent)
{
    EXPECT_EQ(lastPathComponent("xml/zh_cn/text_manager_ui.xml"), "text_manager_ui.xml");
    // A trailing slash is dropped before the last part is taken, but a path that is only "/" stays
    // as it is.
    EXPECT_EQ(lastPathComponent("folder/sub/"), "sub");
    EXPECT_EQ(lastPathComponent("plain"), "plain");
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(lastPathComponent(""), "");
}

TEST(StringUtilsTest, Utf8Validation)
{
    struct Case {
        // A std::string keeps its length, so the row with an embedded zero byte is tested on all 3
        // bytes.
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain ascii", true },
        { "\xE4\xB8\xAD\xE6\x96\x87", true }, // 中文
        { "\xF0\x9F\x98\x80", true }, // U+1F600
        { std::string("a\0b", 3), true },
        { "\xC3", false }, // truncated
        { "\xC0\xAF", false }, // overlong "/"
        { "\xE0\x80\xAF", false }, // overlong
        { "\xED\xA0\x80", false }, // surrogate
        { "\xF4\x90\x80\x80", false }, // above U+10FFFF
        { "\x80", false }, // stray continuation
        { "\xFF", false },
    };
    // PrintToString escapes unprintable bytes, which keeps the message for a malformed row
    // readable.
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

} // namespace
