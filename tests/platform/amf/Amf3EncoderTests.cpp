/*
 * Checks the AMF3 encoder against byte strings written by hand and, in many tests, decodes the
 * same bytes back to the value. Fixtures are parsed by hex() and compared through toHex(), so a
 * mismatch prints as readable hex. Many expectations hinge on the string, object and traits tables
 * that fill up while an encoder writes. A reference in a fixture therefore depends on what came
 * before it, and adding or reordering values shifts the later indexes.
 */
#include "AmfBytes.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// The first `sealed` members belong to the traits and the rest are written as name and value
// pairs. With { a, b }, sealed 1 and dynamic true, the traits byte is 0x1b: 1 << 4 for the count,
// 8 for dynamic, 3 for inline traits. Then b follows the sealed value of a, and an empty name (01)
// closes the list.
Value typed(std::string className, Dictionary members, std::size_t sealed, bool dynamic)
{
    Value v = Value::object(std::move(className), std::move(members));
    v.mutableObjectData()->sealedCount = sealed;
    v.mutableObjectData()->dynamic = dynamic;
    return v;
}

// Has one dense item and one named entry. On the wire the dense count comes first (03), then the
// named pairs closed by 01, and only then the dense item.
Value mixedArray()
{
    Value v = Value::array({ "x" });
    v.mutableAssoc().set("a", 1);
    return v;
}

// The name labels a failure through SCOPED_TRACE, and bytes is in the notation that hex() reads.
struct Amf3MarkerCase {
    const char* name;
    Value value;
    const char* bytes;
};

// One case per marker of the format, written from the public description; each is checked in
// both directions.
std::vector<Amf3MarkerCase> amf3MarkerCases()
{
    // Inline lengths and counts are shifted left by one with the low bit set: "hello" has 5 bytes,
    // so its header is 5 * 2 + 1 = 0x0b, and an array of two items starts with 05.
    return {
        { "undefined", Value::undefined(), "00" },
        { "null", Value(), "01" },
        { "false", Value(false), "02" },
        { "true", Value(true), "03" },
        { "integer", Value(5), "04 05" },
        { "double", Value(0.5), "05 3f e0 00 00 00 00 00 00" },
        { "integral double stays a double", Value(3.0), "05 40 08 00 00 00 00 00 00" },
        { "string", Value("hello"), "06 0b 'hello'" },
        { "empty string", Value(""), "06 01" },
        { "utf8 string", Value("\xc3\xa9"), "06 05 c3 a9" },
        { "xml document", Value::xml("<a/>", true), "07 09 '<a/>'" },
        { "date", Value::date(1.0), "08 01 40 8f 40 00 00 00 00 00" },
        { "date before 1970 with millis", Value::date(-0.25), "08 01 c0 6f 40 00 00 00 00 00" },
        { "dense array", Value::array({ 1, 2 }), "09 05 01 04 01 04 02" },
        { "empty array", Value::array(), "09 01 01" },
        { "mixed array", mixedArray(), "09 03 03 'a' 04 01 01 06 03 'x'" },
        { "anonymous object", Value::dictionary({ { "a", 1 } }), "0a 0b 01 03 'a' 04 01 01" },
        { "typed sealed object", typed("Point", { { "x", 1 }, { "y", 2 } }, 2, false),
            "0a 23 0b 'Point' 03 'x' 03 'y' 04 01 04 02" },
        { "typed dynamic object", typed("Thing", { { "a", 1 }, { "b", 2 } }, 1, true),
            "0a 1b 0b 'Thing' 03 'a' 04 01 03 'b' 04 02 01" },
        { "sealed object without class", typed("", {}, 0, false), "0a 03 01" },
        { "xml", Value::xml("<b/>"), "0b 09 '<b/>'" },
        { "byte array", Value::bytes({ 0x00, 0xff }), "0c 05 00 ff" },
        { "int vector", Value::vector(VectorType::Int, { 1, -1 }), "0d 05 00 00 00 00 01 ff ff ff ff" },
        { "fixed uint vector", Value::vector(VectorType::Uint, { Value::integer(4294967295) }, true),
            "0e 03 01 ff ff ff ff" },
        { "double vector", Value::vector(VectorType::Double, { 1.5 }), "0f 03 00 3f f8 00 00 00 00 00 00" },
        { "object vector", Value::vector(VectorType::Object, { "a" }, false, "String"),
            "10 03 00 0d 'String' 06 03 'a'" },
        { "dictionary", Value::map({ { 1, "a" } }), "11 03 00 04 01 06 03 'a'" },
        { "weak dictionary", Value::map({ { "k", Value() } }, true), "11 03 01 06 03 'k' 01" },
    };
}

TEST(Amf3Encoder, EveryMarkerMatchesTheFormatBothWays)
{
    for (const auto& c : amf3MarkerCases()) {
        SCOPED_TRACE(c.name);
        auto encoded = Amf3Encoder::encode(c.value);
        // A fatal assertion ends the whole test, so the cases after a failed encode do not run. It
        // has to come before the result is dereferenced.
        ASSERT_TRUE(encoded) << encoded.error();
        EXPECT_EQ(toHex(*encoded), toHex(hex(c.bytes)));
        // Decodes the fixture and not the encoder's output, so a mistake made the same way in both
        // directions cannot cancel itself out.
        auto decoded = Amf3Decoder::decode(hex(c.bytes));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, c.value) << decoded->describe();
        // The kind is compared as well, so telling two forms apart does not rest on equality
        // alone.
        EXPECT_EQ(decoded->kind(), c.value.kind());
    }
}

TEST(Amf3Encoder, TraitsFlagsSurviveDecoding)
{
    // The 1b byte announces one sealed member and a dynamic part: a comes from the traits, b from
    // the pairs after them. The keys must come out in that order.
    auto decoded = Amf3Decoder::decode(hex("0a 1b 0b 'Thing' 03 'a' 04 01 03 'b' 04 02 01"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->className(), "Thing");
    EXPECT_EQ(decoded->objectData()->sealedCount, 1u);
    EXPECT_TRUE(decoded->objectData()->dynamic);
    EXPECT_EQ(decoded->entries().keys(), (std::vector<std::string> { "a", "b" }));
}

struct U29Case {
    std::int64_t value;
    const char* bytes;
};

// Covers both sides of the points where a U29 grows by a byte. The first three bytes carry 7 bits
// and a continuation bit, while a fourth carries a full 8. So 128 is 81 00, and 1 << 21 is 80 c0
// 80 00. Negative numbers travel as 29-bit two's complement, which makes -1 all ones.
TEST(Amf3Encoder, IntegerBoundaries)
{
    const U29Case cases[] = {
        { 0, "04 00" },
        { 127, "04 7f" },
        { 128, "04 81 00" },
        { 16383, "04 ff 7f" },
        { 16384, "04 81 80 00" },
        { (1 << 21) - 1, "04 ff ff 7f" },
        { 1 << 21, "04 80 c0 80 00" },
        { (1 << 28) - 1, "04 bf ff ff ff" },
        { -1, "04 ff ff ff ff" },
        { -(1 << 28), "04 c0 80 80 00" },
        // Outside the 29-bit range the value travels as a double.
        { 1 << 28, "05 41 b0 00 00 00 00 00 00" },
        { -(1 << 28) - 1, "05 c1 b0 00 00 01 00 00 00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto encoded = Amf3Encoder::encode(Value::integer(c.value));
        ASSERT_TRUE(encoded);
        EXPECT_EQ(toHex(*encoded), toHex(hex(c.bytes)));
        auto decoded = Amf3Decoder::decode(hex(c.bytes));
        ASSERT_TRUE(decoded);
        // Holds for the two double cases too, since their values are whole numbers that a double
        // represents exactly.
        EXPECT_EQ(decoded->asInt(), c.value);
        // Looks at the second character of the fixture text, not at a decoded byte: "04" is the
        // integer marker and "05" the double marker. A fixture must therefore start with its
        // marker and no leading space.
        EXPECT_EQ(decoded->isInteger(), c.bytes[1] == '4');
    }
}

TEST(Amf3Encoder, StringReferencesSkipTheEmptyString)
{
    // "def" is the second table entry: the two empty strings took no index.
    Value v = Value::array({ "abc", "abc", "", "", "def", "def" });
    // A reference is the index shifted left with the low bit clear: "abc" is entry 0 and repeats
    // as 06 00, "def" is entry 1 and repeats as 06 02.
    const char* bytes = "09 0d 01 06 07 'abc' 06 00 06 01 06 01 06 07 'def' 06 02";
    EXPECT_EQ(toHex(*Amf3Encoder::encode(v)), toHex(hex(bytes)));
    EXPECT_EQ(*Amf3Decoder::decode(hex(bytes)), v);
}

TEST(Amf3Encoder, StringsShareOneTableWithNamesAndClasses)
{
    // A member name and a class name are table strings too.
    Value v = Value::array({ Value::dictionary({ { "Point", "x" } }), typed("Point", { { "x", 1 } }, 1, false) });
    // The member name 'Point' takes string 0 and the value 'x' string 1. The typed object then
    // names its class with 00 and its member with 02, so neither text appears twice.
    const char* bytes = "09 05 01 0a 0b 01 0b 'Point' 06 03 'x' 01 0a 13 00 02 04 01";
    EXPECT_EQ(toHex(*Amf3Encoder::encode(v)), toHex(hex(bytes)));
    EXPECT_EQ(*Amf3Decoder::decode(hex(bytes)), v);
}

// A text written on its own (in no container) is gone after its call; the table keeps its own
// copy, so the same text in a later call is still a reference (and nothing reads freed memory).
TEST(Amf3Encoder, TextsOutsideContainersOutliveTheirValues)
{
    const std::string text = "a text longer than any small-string buffer";
    std::vector<std::uint8_t> bytes;
    AmfEncodeOptions options;
    AmfOutput out(bytes, options);
    Amf3Encoder encoder(out);
    {
        Value first { std::string(text) };
        ASSERT_TRUE(encoder.writeValue(first));
    }
    // bytes() also trims the vector to what has been written, so this is the offset at which the
    // second call's output begins.
    const std::size_t firstSize = out.bytes().size();
    {
        // Has the length of the freed text, so the allocator may hand out the same block with
        // other contents. A table that kept only a pointer could then match the wrong string.
        Value reused { std::string(text.size(), 'x') };
        ASSERT_TRUE(encoder.writeValue(Value::array({ reused, Value { std::string(text) } })));
    }
    // Called for its effect on the vector: the output writes into room taken ahead, so `bytes`
    // must be trimmed before its end is used.
    out.bytes();
    const Bytes second(bytes.begin() + static_cast<std::ptrdiff_t>(firstSize), bytes.end());
    // Both texts have 42 bytes, hence the header 42 * 2 + 1 = 0x55. The x's become entry 1, and
    // the original text is still entry 0, written as 06 00.
    EXPECT_EQ(toHex(second), toHex(hex("09 05 01 06 55 '" + std::string(text.size(), 'x') + "' 06 00")));
}

TEST(Amf3Encoder, ObjectsAreReferencedByIdentity)
{
    Value inner = Value::array({ 1 });
    // The outer array takes object 0 when it is begun and inner takes object 1, so the second
    // mention is 09 02.
    const Value same = Value::array({ inner, inner });
    EXPECT_EQ(toHex(*Amf3Encoder::encode(same)), toHex(hex("09 05 01 09 03 01 04 01 09 02")));

    // Equal contents are not enough for a reference: two separately built arrays are both written
    // in full.
    const Value equal = Value::array({ Value::array({ 1 }), Value::array({ 1 }) });
    EXPECT_EQ(toHex(*Amf3Encoder::encode(equal)), toHex(hex("09 05 01 09 03 01 04 01 09 03 01 04 01")));

    // Every container kind takes part, each with its own table index.
    Value bytes = Value::bytes({ 7 });
    Value xml = Value::xml("<a/>");
    Value dict = Value::dictionary();
    Value map = Value::map({});
    Value vec = Value::vector(VectorType::Int, {});
    // The outer array is object 0 and the five containers take 1 to 5 in order. The second half
    // runs backwards, so the references count down from 0a (5 << 1) to 02 (1 << 1), each behind
    // its own type's marker.
    const Value all = Value::array({ bytes, xml, dict, map, vec, vec, map, dict, xml, bytes });
    EXPECT_EQ(toHex(*Amf3Encoder::encode(all)),
        toHex(hex("09 15 01 0c 03 07 0b 09 '<a/>' 0a 0b 01 01 11 01 00 0d 01 00"
                  " 0d 0a 11 08 0a 06 0b 04 0c 02")));
}

TEST(Amf3Encoder, DatesTakeAnObjectIndex)
{
    // Readers number an inline date like any object, so the array after it is object 2.
    Value shared = Value::array();
    const Value v = Value::array({ Value::date(1.0), shared, shared });
    const Bytes bytes = hex("09 07 01 08 01 40 8f 40 00 00 00 00 00 09 01 01 09 04");
    EXPECT_EQ(toHex(*Amf3Encoder::encode(v)), toHex(bytes));
    auto decoded = Amf3Decoder::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->at(2).isArray());
    // Matching identity shows that the reference 04 led back to the shared array and not to the
    // date at index 1.
    EXPECT_EQ(decoded->at(2).identity(), decoded->at(1).identity());
}

TEST(Amf3Encoder, TraitsAreReferencedByClassAndMembers)
{
    Value v = Value::array({
        typed("Point", { { "x", 1 }, { "y", 2 } }, 2, false),
        typed("Point", { { "x", 3 }, { "y", 4 } }, 2, false),
        Value::dictionary({ { "a", 1 } }),
        Value::dictionary({ { "b", 2 } }),
        // Same class, other members: new traits.
        typed("Point", { { "x", 5 } }, 1, false),
    });
    // The second Point reuses traits 0 as 01 (index << 2 | 1), and the second dictionary reuses
    // traits 1 as 05. Dynamic names are not part of the traits, so a and b can differ there. The
    // last Point has one sealed member and needs new traits, though its class and member names are
    // still string references.
    const char* bytes = "09 0b 01"
                        " 0a 23 0b 'Point' 03 'x' 03 'y' 04 01 04 02"
                        " 0a 01 04 03 04 04"
                        " 0a 0b 01 03 'a' 04 01 01"
                        " 0a 05 03 'b' 04 02 01"
                        " 0a 13 00 02 04 05";
    EXPECT_EQ(toHex(*Amf3Encoder::encode(v)), toHex(hex(bytes)));
    auto decoded = Amf3Decoder::decode(hex(bytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, v);
}

TEST(Amf3Encoder, ValuesAmfCannotCarryAreErrors)
{
    // An empty name ends the list of named pairs, so it cannot be used as a key. The vector cases
    // fail because an item is out of range or of the wrong type for the element type.
    Value emptyKey = Value::dictionary({ { "", 1 } });
    Value emptyAssoc = Value::array();
    emptyAssoc.mutableAssoc().set("", 1);
    const Value cases[] = {
        emptyKey,
        emptyAssoc,
        Value::vector(VectorType::Int, { Value::integer(1ll << 31) }),
        Value::vector(VectorType::Uint, { -1 }),
        Value::vector(VectorType::Int, { 1.5 }),
        Value::vector(VectorType::Double, { "text" }),
    };
    for (const auto& v : cases) {
        SCOPED_TRACE(v.describe());
        EXPECT_FALSE(Amf3Encoder::encode(v));
    }
}

TEST(Amf3Encoder, SelfContainingValuesEncodeAsReferences)
{
    // Built in code, a container may hold itself; the table turns that into a back reference.
    Value loop = Value::array();
    loop.append(loop);
    EXPECT_EQ(toHex(*Amf3Encoder::encode(loop)), toHex(hex("09 03 01 09 00")));
    loop.mutableItems().clear(); // break the cycle so the array is freed
}

TEST(Amf3Encoder, DeepValuesAreRefused)
{
    Value v = 1;
    // The 300 arrays pass the default depth limit but fit within the 400 set below, so the refusal
    // comes from the limit and not from the value.
    for (int i = 0; i < 300; ++i)
        v = Value::array({ v });
    auto encoded = Amf3Encoder::encode(v);
    ASSERT_FALSE(encoded);
    EXPECT_NE(encoded.error().find("nesting"), std::string::npos);
    AmfEncodeOptions deeper;
    deeper.maxDepth = 400;
    EXPECT_TRUE(Amf3Encoder::encode(v, deeper));
}

TEST(Amf3Encoder, DatesKeepWholeMilliseconds)
{
    // Seconds hold milliseconds / 1000 inexactly; the way back must give the same bytes.
    for (double ms : { 1.0, 999.0, 1234567.0, 1325376000123.0, 1699999999999.0, -1.0, 0.5, 8.64e15 }) {
        SCOPED_TRACE(ms);
        std::vector<std::uint8_t> bytes = hex("08 01");
        std::uint64_t bits;
        std::memcpy(&bits, &ms, sizeof bits);
        // AMF stores the double big-endian, so the highest byte is pushed first whatever the byte
        // order of the host.
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        auto decoded = Amf3Decoder::decode(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->asDate(), ms / 1000.0);
        EXPECT_EQ(toHex(*Amf3Encoder::encode(*decoded)), toHex(bytes));
    }
}

} // namespace
