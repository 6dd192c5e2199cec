#include "AmfBytes.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessaly;
using namespace tessaly::test;

namespace {

Value tableTyped(std::string className, Dictionary members, std::size_t sealed, bool dynamic)
{
    Value v = Value::object(std::move(className), std::move(members));
    v.mutableObjectData()->sealedCount = sealed;
    v.mutableObjectData()->dynamic = dynamic;
    return v;
}

std::size_t encodedSize(const Value& v)
{
    auto bytes = Amf3Encoder::encode(v);
    return bytes ? bytes->size() : 0;
}

} // namespace

// The traits tried first are those used last; a shape that differs from them only in a name, in
// the dynamic flag or in the class must still get traits of its own, and a shape met earlier is
// found again after others came between.
TEST(Amf3EncoderTables, TraitsOfOneClassDifferByNamesAndFlags)
{
    Value v = Value::array({
        tableTyped("Point", { { "x", 1 }, { "y", 2 } }, 2, false),
        tableTyped("Point", { { "x", 3 }, { "z", 4 } }, 2, false),
        tableTyped("Point", { { "x", 5 }, { "y", 6 } }, 2, true),
        tableTyped("Spot", { { "x", 7 }, { "y", 8 } }, 2, false),
        tableTyped("Point", { { "x", 9 }, { "y", 10 } }, 2, false),
    });
    const char* bytes = "09 0b 01"
                        " 0a 23 0b 'Point' 03 'x' 03 'y' 04 01 04 02" // traits 0
                        " 0a 23 00 02 03 'z' 04 03 04 04" // traits 1: another name
                        " 0a 2b 00 02 04 04 05 04 06 01" // traits 2: dynamic
                        " 0a 23 09 'Spot' 02 04 04 07 04 08" // traits 3: another class
                        " 0a 01 04 09 04 0a"; // traits 0 again
    EXPECT_EQ(toHex(*Amf3Encoder::encode(v)), toHex(hex(bytes)));
    auto decoded = Amf3Decoder::decode(hex(bytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, v);
}

// Thousands of distinct texts grow the string table many times; every one of them written again
// is a reference of the length its index needs, and all decode back.
TEST(Amf3EncoderTables, EveryTextOfALargeTableIsFoundAgain)
{
    constexpr int kCount = 3000;
    std::vector<Value> distinct;
    for (int i = 0; i < kCount; ++i)
        distinct.emplace_back("text number " + std::to_string(i));
    std::vector<Value> twice = distinct;
    twice.insert(twice.end(), distinct.begin(), distinct.end());
    const Value once = Value::array(distinct);
    const Value again = Value::array(twice);
    // A marker each, then indices 0..63 in one byte and the rest in two; both counts take two.
    EXPECT_EQ(encodedSize(again), encodedSize(once) + kCount + 64 + 2 * (kCount - 64));
    auto decoded = Amf3Decoder::decode(*Amf3Encoder::encode(again));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, again);
}

// Only an outermost container is held by the encoder; what it holds lives as long as it does. So
// containers made for one call and dropped after it never come back as references in the next,
// whether they were outermost or inside another.
TEST(Amf3EncoderTables, DroppedContainersAreNotReferencedLater)
{
    std::vector<std::uint8_t> bytes;
    AmfEncodeOptions options;
    AmfOutput out(bytes, options);
    Amf3Encoder encoder(out);
    for (int i = 0; i < 20; ++i) {
        const std::size_t before = out.size();
        ASSERT_TRUE(encoder.writeValue(Value::array({ Value::array({ i }) })));
        out.bytes();
        const Bytes written(bytes.begin() + static_cast<std::ptrdiff_t>(before), bytes.end());
        EXPECT_EQ(toHex(written), toHex(hex("09 03 01 09 03 01 04") + Bytes { std::uint8_t(i) })) << "call " << i;
    }
}

// Decoded objects of one class share their member names until one of them changes; a change to
// one (a key added, a key removed) leaves the others as they were, and the encoder still tells
// apart the traits of the changed object from those of the rest.
TEST(Amf3EncoderTables, DecodedObjectsShareTheirNamesUntilOneChanges)
{
    Value original = Value::array({
        tableTyped("Point", { { "x", 1 }, { "y", 2 } }, 2, false),
        tableTyped("Point", { { "x", 3 }, { "y", 4 } }, 2, false),
        tableTyped("Point", { { "x", 5 }, { "y", 6 } }, 2, false),
    });
    auto bytes = Amf3Encoder::encode(original);
    ASSERT_TRUE(bytes);
    auto decoded = Amf3Decoder::decode(*bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    const Value first = decoded->at(0), second = decoded->at(1), third = decoded->at(2);
    ASSERT_NE(first.entries().names(), nullptr);
    EXPECT_EQ(first.entries().names(), second.entries().names());
    EXPECT_EQ(first.className(), "Point");
    EXPECT_EQ(&first.className(), &third.className());

    Value changed = first;
    changed.set("z", 7);
    Value shrunk = third;
    ASSERT_TRUE(shrunk.remove("x"));
    EXPECT_EQ(second.entries().keys(), (std::vector<std::string> { "x", "y" }));
    EXPECT_EQ(first.entries().keys(), (std::vector<std::string> { "x", "y", "z" }));
    EXPECT_EQ(third.entries().keys(), (std::vector<std::string> { "y" }));
    EXPECT_EQ(second["x"].asInt(), 3);
    EXPECT_NE(first.entries().names(), second.entries().names());

    // Written again: the changed objects are written as they now are, the untouched one refers
    // to the traits of the first object written.
    auto again = Amf3Encoder::encode(*decoded);
    ASSERT_TRUE(again);
    auto back = Amf3Decoder::decode(*again);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->at(0)["z"].asInt(), 7);
    EXPECT_EQ(back->at(1).entries().keys(), (std::vector<std::string> { "x", "y" }));
    EXPECT_EQ(back->at(2).entries().keys(), (std::vector<std::string> { "y" }));
    EXPECT_EQ(*back, *decoded);
    // Unchanged objects of one shape encode as they did: the same bytes as the original.
    auto twice = Amf3Encoder::encode(*Amf3Decoder::decode(*bytes));
    ASSERT_TRUE(twice);
    EXPECT_EQ(*twice, *bytes);
}
