#include "AmfBytes.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessaly;
using namespace tessaly::test;

namespace {

Value typed(std::string className, Dictionary members, std::size_t sealed, bool dynamic)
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
        typed("Point", { { "x", 1 }, { "y", 2 } }, 2, false),
        typed("Point", { { "x", 3 }, { "z", 4 } }, 2, false),
        typed("Point", { { "x", 5 }, { "y", 6 } }, 2, true),
        typed("Spot", { { "x", 7 }, { "y", 8 } }, 2, false),
        typed("Point", { { "x", 9 }, { "y", 10 } }, 2, false),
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
