#include "amf/KeyedDecoder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace tessaly;

namespace {

struct Row {
    const char* sent;
    std::optional<Value> value; // nullopt: the key is absent
    std::int32_t asInt;
    bool asBool;
    double asDouble;
    std::optional<std::string> asString;
};

// The whole keyed-decoding rule. Integer, boolean and double reads count only numbers (a boolean
// is the number 0 or 1); a missing key reads nil / 0 / NO. Decided here where the device's runtime
// left it open: null reads 0; a double truncates toward zero and saturates at the 32-bit range;
// NaN reads 0 / NO; a number read as text gives its value as text, a whole one in full (5e8 is
// "500000000": an integer reader of the text stops at an "e").
const Row kRows[] = {
    { "absent", std::nullopt, 0, false, 0.0, std::nullopt },
    { "null", Value(), 0, false, 0.0, std::nullopt },
    { "undefined", Value::undefined(), 0, false, 0.0, std::nullopt },
    { "integer", Value(42), 42, true, 42.0, "42" },
    { "zero", Value(0), 0, false, 0.0, "0" },
    { "negative integer", Value(-7), -7, true, -7.0, "-7" },
    { "double", Value(3.9), 3, true, 3.9, "3.9" },
    { "negative double", Value(-3.9), -3, true, -3.9, "-3.9" },
    { "integral double", Value(12.0), 12, true, 12.0, "12" },
    { "small fraction", Value(0.25), 0, true, 0.25, "0.25" },
    { "double beyond 32 bits", Value(1e12), 2147483647, true, 1e12, "1000000000000" },
    { "double below 32 bits", Value(-1e12), -2147483647 - 1, true, -1e12, "-1000000000000" },
    { "large round double", Value(5e8), 500000000, true, 5e8, "500000000" },
    { "double beyond 64 bits", Value(1e22), 2147483647, true, 1e22, "1e+22" },
    { "integer beyond 32 bits", Value::integer(1ll << 40), 2147483647, true, 1099511627776.0, "1099511627776" },
    { "true", Value(true), 1, true, 1.0, "1" },
    { "false", Value(false), 0, false, 0.0, "0" },
    { "number sent as text", Value("42"), 0, false, 0.0, "42" },
    { "empty text", Value(""), 0, false, 0.0, "" },
    { "word", Value("YES"), 0, false, 0.0, "YES" },
    { "xml", Value::xml("<a/>"), 0, false, 0.0, "<a/>" },
    { "array", Value::array({ 1 }), 0, false, 0.0, std::nullopt },
    { "dictionary", Value::dictionary({ { "a", 1 } }), 0, false, 0.0, std::nullopt },
    { "typed object", Value::object("T", {}), 0, false, 0.0, std::nullopt },
    { "date", Value::date(5), 0, false, 0.0, std::nullopt },
    { "bytes", Value::bytes({ 1 }), 0, false, 0.0, std::nullopt },
};

TEST(KeyedDecoder, ReadRules)
{
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.sent);
        Value record = Value::object("Rec", {});
        if (row.value)
            record.set("k", *row.value);
        // The same rules over a typed object and over an anonymous one.
        for (const Value& keyed : { record, Value(record.entries()) }) {
            KeyedDecoder decoder(keyed);
            EXPECT_EQ(decoder.containsValueForKey("k"), row.value.has_value());
            EXPECT_EQ(decoder.decodeObject("k"), row.value.value_or(Value()));
            EXPECT_EQ(decoder.decodeInt("k"), row.asInt);
            EXPECT_EQ(decoder.decodeBool("k"), row.asBool);
            EXPECT_EQ(decoder.decodeDouble("k"), row.asDouble);
            EXPECT_EQ(decoder.decodeString("k"), row.asString);
        }
    }
}

TEST(KeyedDecoder, NotANumber)
{
    KeyedDecoder decoder(Value::dictionary({ { "k", std::numeric_limits<double>::quiet_NaN() } }));
    EXPECT_EQ(decoder.decodeInt("k"), 0);
    EXPECT_FALSE(decoder.decodeBool("k"));
    EXPECT_TRUE(std::isnan(decoder.decodeDouble("k")));
}

TEST(KeyedDecoder, ObjectReadsShareTheContainer)
{
    Value list = Value::array({ 1, 2 });
    KeyedDecoder decoder(Value::dictionary({ { "list", list } }));
    EXPECT_EQ(decoder.decodeObject("list").identity(), list.identity());
}

TEST(KeyedDecoder, NonKeyedValueReadsEmpty)
{
    KeyedDecoder decoder(Value::array({ 1 }));
    EXPECT_FALSE(decoder.containsValueForKey("0"));
    EXPECT_EQ(decoder.decodeInt("0"), 0);
    EXPECT_TRUE(decoder.decodeObject("0").isNull());
}

} // namespace
