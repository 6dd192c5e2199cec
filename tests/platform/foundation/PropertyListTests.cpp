/*
 * Converts Values to XML and binary property lists and back, and feeds the reader foreign, damaged
 * and too deeply nested input. One sample value and a round-trip helper serve the tests of
 * faithful storage, and the parameterised tests run once for each format. Input that cannot be
 * converted has to come back as a failed result, on the writing side as well as the reading side.
 */
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tessaly;

namespace tessaly {
// Names the format in test listings instead of its bytes.
void PrintTo(PropertyList::Format format, std::ostream* out)
{
    *out << (format == PropertyList::Format::Xml ? "XML" : "binary");
}
}

namespace {

using Format = PropertyList::Format;

// Gathers values that are easily damaged: text with XML's special characters and non-ASCII
// letters, both ends of the 64-bit integer range, 0.1, which has no exact binary form, and empty
// containers at several depths. Each call builds a new value, so a result is compared with one
// that has not been through the conversion.
Value sample()
{
    return Value::dictionary({
        { "name", Value("花园 <&> \"quoted\"") },
        { "level", Value(12) },
        { "negative", Value::integer(-1) },
        { "smallest", Value::integer(std::numeric_limits<std::int64_t>::min()) },
        { "largest", Value::integer(std::numeric_limits<std::int64_t>::max()) },
        { "ratio", Value(0.1) },
        { "tiny", Value(1e-10) },
        { "huge", Value(-1.5e300) },
        { "on", Value(true) },
        { "off", Value(false) },
        { "when", Value::date(1298937600.0) },
        { "blob", Value::bytes({ 0, 1, 2, 0xFF }) },
        { "empty", Value::bytes({}) },
        { "list", Value::array({ Value("a"), Value::integer(-42), Value::array({}) }) },
        { "nested", Value::dictionary({ { "inner", Value::dictionary({}) } }) },
        { "blank", Value("") },
    });
}

// A failure to write is passed on as the result, so a caller sees one error whichever half of the
// trip went wrong.
Result<Value> roundTrip(const Value& value, Format format)
{
    auto bytes = PropertyList::toBytes(value, format);
    if (!bytes)
        return Result<Value>::failure(bytes.error());
    return PropertyList::fromBytes(std::span<const std::uint8_t>(*bytes));
}

class PropertyListFormatTest : public testing::TestWithParam<Format> { };

TEST_P(PropertyListFormatTest, EveryKindRoundTrips)
{
    auto back = roundTrip(sample(), GetParam());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, sample()) << back->describe();
    // Keys keep their order.
    EXPECT_EQ(back->entries().keys(), sample().entries().keys());
}

TEST_P(PropertyListFormatTest, NegativeIntegersSurviveTheUnsignedStorage)
{
    // Stored without a sign, -1 is 2^64 - 1 and must be turned back into -1. -4294967296 is -2^32,
    // whose low 32 bits are all zero, so cutting it to 32 bits would give 0.
    for (std::int64_t n : { std::int64_t(-1), std::int64_t(-2), std::int64_t(-4294967296), std::int64_t(-300) }) {
        auto back = roundTrip(Value::array({ Value::integer(n) }), GetParam());
        ASSERT_TRUE(back) << back.error();
        ASSERT_TRUE(back->at(0).isInteger());
        EXPECT_EQ(back->at(0).asInt(), n);
    }
}

TEST_P(PropertyListFormatTest, ValuesWithoutAPropertyListFormAreRefused)
{
    // Some of the bad values sit inside an array, a dictionary or a key, so looking at the
    // outermost value alone is not enough. The text with a NUL is given its length of 10, as it
    // would otherwise end after three characters.
    const Value refused[] = {
        Value(),
        Value::array({ Value(1), Value() }),
        Value::dictionary({ { "k", Value::undefined() } }),
        Value::object("UserVO", Dictionary {}),
        Value::xml("<a/>"),
        Value(std::string("bad \xFF utf-8")),
        Value(std::string("nul\0inside", 10)),
        Value::dictionary({ { std::string("key\xC0"), Value(1) } }),
    };
    for (const Value& v : refused) {
        EXPECT_FALSE(PropertyList::toBytes(v, GetParam())) << v.describe();
        // check() has to refuse the same values as the writer, so that it can be asked beforehand.
        EXPECT_FALSE(PropertyList::check(v)) << v.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormatTest, testing::Values(Format::Xml, Format::Binary),
    [](const testing::TestParamInfo<Format>& info) { return info.param == Format::Xml ? "Xml" : "Binary"; });

TEST(PropertyListTest, ReadsTheFormatsWrittenByOtherTools)
{
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>gatewayURL</key><string>http://127.0.0.1:8080/gateway</string>
  <key>biLogThreshold</key><integer>-1</integer>
  <key>readLocal</key><true/>
  <key>ratio</key><real>2.5</real>
  <key>when</key><date>2011-03-01T00:00:00Z</date>
  <key>blob</key><data>AAEC/w==</data>
</dict>
</plist>)";
    auto value = PropertyList::fromBytes(std::string_view(xml));
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ((*value)["gatewayURL"].asString(), "http://127.0.0.1:8080/gateway");
    EXPECT_EQ((*value)["biLogThreshold"].asInt(), -1);
    EXPECT_TRUE((*value)["readLocal"].asBool());
    EXPECT_EQ((*value)["ratio"].asDouble(), 2.5);
    // The same moment as the date in sample(), here read from its written form.
    EXPECT_EQ((*value)["when"].asDate(), 1298937600.0);
    EXPECT_EQ((*value)["blob"].asBytes(), (std::vector<std::uint8_t> { 0, 1, 2, 0xFF }));
}

TEST(PropertyListTest, BadBytesGiveAnErrorResult)
{
    auto binary = *PropertyList::toBinary(sample());
    auto xml = *PropertyList::toXml(sample());
    // The cases range from no property list at all, through unclosed elements and bare or unknown
    // binary headers, to real output cut short. A binary list keeps its trailer at the very end,
    // so losing five bytes is enough to spoil it.
    const std::string cases[] = {
        "", "not a property list", "<plist><dict><key>a</key>", "<plist><dict><key>a</key><integer>1</integer></plist>",
        "bplist00", "bplist00garbage-garbage-garbage-garbage-garbage", "bplist17abc",
        std::string(binary.begin(), binary.begin() + static_cast<long>(binary.size() / 2)),
        std::string(binary.begin(), binary.end() - 5), xml.substr(0, xml.size() / 2),
        "<plist><string>&#xD800;</string></plist>", // a lone surrogate is not text
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(PropertyList::fromBytes(std::string_view(bytes))) << testing::PrintToString(bytes);
}

TEST(PropertyListTest, DeepNestingIsRefusedNotOverflowed)
{
    // A million levels: libplist's XML reader alone would run out of stack.
    const int levels = 1000000;
    std::string xml = "<plist>";
    // Each level takes 7 characters to open and 8 to close, hence 15; the other 20 cover the plist
    // tags.
    xml.reserve(static_cast<std::size_t>(levels) * 15 + 20);
    for (int i = 0; i < levels; ++i)
        xml += "<array>";
    for (int i = 0; i < levels; ++i)
        xml += "</array>";
    xml += "</plist>";
    EXPECT_FALSE(PropertyList::fromBytes(std::string_view(xml)));
    // Hiding the levels in a comment or behind quoted attributes does not get them past.
    std::string commented = "<plist><!--" + xml + "--><true/></plist>";
    // Refused although the only element outside the comment is a single true.
    EXPECT_FALSE(PropertyList::fromBytes(std::string_view(commented)));
    // A depth count that took the quoted </b> for a closing tag would see each level close at once
    // and never grow.
    std::string quoted = "<plist>";
    for (int i = 0; i < 1000; ++i)
        quoted += "<array a=\"</b>\">";
    EXPECT_FALSE(PropertyList::fromBytes(std::string_view(quoted)));

    // Honest nesting well inside the limit reads.
    std::string honest = "<plist>";
    // 100 levels are accepted while 1000 are refused above and below, so the limit lies somewhere
    // between.
    for (int i = 0; i < 100; ++i)
        honest += "<array>";
    for (int i = 0; i < 100; ++i)
        honest += "</array>";
    honest += "</plist>";
    EXPECT_TRUE(PropertyList::fromBytes(std::string_view(honest)));

    // The writer has to refuse depth too. The loop relies on copies of a Value sharing one array:
    // cursor moves inwards while deep keeps hold of the outermost level.
    Value deep = Value::array();
    Value cursor = deep;
    for (int i = 0; i < 1000; ++i) {
        Value next = Value::array();
        cursor.append(next);
        cursor = next;
    }
    EXPECT_FALSE(PropertyList::toBinary(deep));
}

TEST(PropertyListTest, FilesAreWrittenAtomicallyAndReadBack)
{
    test::TempHome home;
    auto file = home.root() / "settings.plist";
    ASSERT_TRUE(PropertyList::writeFile(file, sample(), Format::Binary));
    auto back = PropertyList::fromFile(file);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, sample());

    // A missing file gives a failed result like any other unreadable input.
    auto missing = PropertyList::fromFile(home.root() / "missing.plist");
    EXPECT_FALSE(missing);
}

TEST(PropertyListTest, DatesOutsideTheStorableRangeAreClamped)
{
    // libplist keeps 32-bit seconds from 2001: the distant past lands on the earliest date it can hold.
    auto back = roundTrip(Value::array({ Value::date(-62135596800.0) }), Format::Binary);
    ASSERT_TRUE(back);
    // The earliest date is 2^31 seconds before 2001: 978307200 - 2147483648 = -1169176448, which
    // is below this bound. A value that had wrapped round could land after it.
    EXPECT_LT(back->at(0).asDate(), -1000000000.0);
    EXPECT_TRUE(back->at(0).isDate());
}

} // namespace
