/*
 * Pins the AMF0 wire format by comparing values with hand-written bytes. A table of value and byte
 * pairs is run through both the encoder and the decoder, so a mistake the two share cannot cancel
 * out as it could in a plain round trip. The remaining tests cover one direction each: forms the
 * encoder has to choose, then input the decoder must tolerate, share or refuse. Reference indices
 * in the bytes depend on the order in which containers appear, so reordering a case's contents
 * changes its expected bytes.
 */
#include "AmfBytes.h"
#include "amf/Amf0Decoder.h"
#include "amf/Amf0Encoder.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// The pairs go into the associative part of an array value, which is what makes the encoder write
// marker 08 where a dictionary gets 03.
Value ecma(Dictionary assoc)
{
    Value v = Value::array();
    v.mutableAssoc() = std::move(assoc);
    return v;
}

struct MarkerCase {
    const char* name;
    Value value;
    Bytes bytes;
};

std::vector<MarkerCase> markerCases()
{
    // Both items of the "reference" case hold this one container. The outer array takes index 0
    // and the dictionary index 1, so the second item is written as 07 00 01.
    Value shared = Value::dictionary({ { "a", 1.0 } });
    // Dates are held in seconds but written in milliseconds: 1.0 becomes the double 1000 (40 8f 40
    // ...). The 70000 characters exceed a two-byte length, hence marker 0c with the four-byte
    // length 00 01 11 70.
    return {
        { "number", Value(1.5), hex("00 3f f8 00 00 00 00 00 00") },
        { "boolean", Value(true), hex("01 01") },
        { "string", Value("hi"), hex("02 00 02 'hi'") },
        { "object", Value::dictionary({ { "a", 1.0 } }), hex("03 00 01 'a' 00 3f f0 00 00 00 00 00 00 00 00 09") },
        { "null", Value(), hex("05") },
        { "undefined", Value::undefined(), hex("06") },
        { "reference", Value::array({ shared, shared }),
            hex("0a 00 00 00 02 03 00 01 'a' 00 3f f0 00 00 00 00 00 00 00 00 09 07 00 01") },
        { "ecma array", ecma({ { "a", 1.0 } }), hex("08 00 00 00 01 00 01 'a' 00 3f f0 00 00 00 00 00 00 00 00 09") },
        { "strict array", Value::array({ 1.0 }), hex("0a 00 00 00 01 00 3f f0 00 00 00 00 00 00") },
        { "date", Value::date(1.0), hex("0b 40 8f 40 00 00 00 00 00 00 00") },
        { "long string", Value(std::string(70000, 'x')), hex("0c 00 01 11 70") + Bytes(70000, 'x') },
        { "xml document", Value::xml("<a/>", true), hex("0f 00 00 00 04 '<a/>'") },
        { "typed object", Value::object("Point", { { "x", 1.0 } }),
            hex("10 00 05 'Point' 00 01 'x' 00 3f f0 00 00 00 00 00 00 00 00 09") },
        { "switch to amf3", Value::bytes({ 1 }), hex("11 0c 03 01") },
        { "empty property name", Value::dictionary({ { "", "x" } }), hex("03 00 00 02 00 01 'x' 00 00 09") },
    };
}

TEST(Amf0Encoder, EveryMarkerMatchesTheFormatBothWays)
{
    for (const auto& c : markerCases()) {
        SCOPED_TRACE(c.name);
        auto encoded = Amf0Encoder::encode(c.value);
        ASSERT_TRUE(encoded) << encoded.error();
        EXPECT_EQ(toHex(*encoded), toHex(c.bytes));
        auto decoded = Amf0Decoder::decode(c.bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, c.value) << decoded->describe();
    }
}

TEST(Amf0Encoder, IntegersAndMixedArraysTakeTheAmf0Forms)
{
    // Integers are numbers; an array with both parts writes its items under their indices first.
    Value mixed = Value::array({ 7 });
    // The written count covers both parts: one item plus one key gives 00 00 00 02.
    mixed.mutableAssoc().set("k", true);
    EXPECT_EQ(toHex(*Amf0Encoder::encode(mixed)),
        toHex(hex("08 00 00 00 02 00 01 '0' 00 40 1c 00 00 00 00 00 00 00 01 'k' 01 01 00 00 09")));
}

TEST(Amf0Encoder, KindsWithoutAnAmf0FormSwitchToAmf3)
{
    // Without the second argument used in the table, XML is not the 0f document form and goes out
    // through the switch marker 11.
    EXPECT_EQ(toHex(*Amf0Encoder::encode(Value::xml("<b/>"))), toHex(hex("11 0b 09 '<b/>'")));
    EXPECT_EQ(toHex(*Amf0Encoder::encode(Value::map({}))), toHex(hex("11 11 01 00")));
    EXPECT_EQ(
        toHex(*Amf0Encoder::encode(Value::vector(VectorType::Int, { 2 }))), toHex(hex("11 0d 03 00 00 00 00 02")));
    // The AMF3 tables last for the whole AMF0 value.
    Value bytes = Value::bytes({ 9 });
    // The second switch repeats marker 11 but writes only 0c 00, a reference to index 0: the
    // enclosing AMF0 array takes no place in the AMF3 table.
    EXPECT_EQ(
        toHex(*Amf0Encoder::encode(Value::array({ bytes, bytes }))), toHex(hex("0a 00 00 00 02 11 0c 03 09 11 0c 00")));
}

TEST(Amf0Decoder, DateTimeZoneIsReadAndIgnored)
{
    // The last two bytes, 01 e0, are a zone of 480, yet the date equals the one decoded with a
    // zone of 0.
    auto decoded = Amf0Decoder::decode(hex("0b 40 8f 40 00 00 00 00 00 01 e0"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, Value::date(1.0));
}

TEST(Amf0Decoder, EcmaArrayCountIsOnlyAHint)
{
    // The count says 5 (or 0) but the end marker decides; an empty name right before the end
    // marker closes the array.
    for (const char* count : { "00 00 00 05", "00 00 00 00" }) {
        SCOPED_TRACE(count);
        auto decoded = Amf0Decoder::decode(hex("08") + hex(count) + hex("00 01 'a' 05 00 00 09"));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, ecma({ { "a", Value() } }));
    }
    // An empty name followed by a value is an ordinary member named "".
    auto named = Amf0Decoder::decode(hex("08 00 00 00 01 00 00 02 00 01 'x' 00 00 09"));
    ASSERT_TRUE(named) << named.error();
    EXPECT_EQ(*named, ecma({ { "", "x" } }));
}

TEST(Amf0Decoder, SwitchesInOneValueShareAmf3Tables)
{
    // The second string, 06 00, refers to entry 0, which the first switch stored.
    auto decoded = Amf0Decoder::decode(hex("0a 00 00 00 02 11 06 07 'abc' 11 06 00"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, Value::array({ "abc", "abc" }));
}

TEST(Amf0Decoder, ReferencesShareTheDecodedContainer)
{
    // The outer array is 0, the empty object 1 and the typed object 2, so typed objects must take
    // an index too. Identity is compared because an equal copy would also pass an equality check.
    auto decoded = Amf0Decoder::decode(hex("0a 00 00 00 03 03 00 00 09 10 00 01 'T' 00 00 09 07 00 02"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->at(2).identity(), decoded->at(1).identity());
    EXPECT_EQ(decoded->at(1).className(), "T");
}

TEST(Amf0Decoder, MarkersWithoutAValueAreErrors)
{
    // 09 is valid only as the end of an object, not where a value is expected; 12 and ff lie
    // beyond the switch marker 11.
    for (const char* bytes : { "04", "09", "0d", "0e", "12", "ff" }) {
        SCOPED_TRACE(bytes);
        auto decoded = Amf0Decoder::decode(hex(bytes));
        EXPECT_FALSE(decoded);
    }
}

} // namespace
