/*
 * Checks how records and keyed writes become AMF objects, partly against bytes written by hand. A
 * test record reads its fields through a KeyedDecoder and writes them back through a KeyedEncoder.
 * Wrapped in a typed Value, it then goes through the AMF3 and AMF0 encoders and into a remoting
 * request. Results are decoded again to check member order, sealed traits and object identity.
 */
#include "AmfBytes.h"
#include "amf/Amf0Encoder.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"
#include "amf/EncodableRecord.h"
#include "amf/KeyedDecoder.h"
#include "amf/KeyedEncoder.h"
#include "amf/RecordRegistry.h"
#include "amf/RemotingRequest.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// A placed-building-like record: some integers go out as decimal text, one as an integer, object
// fields as they are (nil as null), one field is read but never sent.
class TestPlacement : public EncodableRecord {
public:
    TestPlacement() = default;
    explicit TestPlacement(const KeyedDecoder& coder)
        : id(coder.decodeInt("id"))
        , x(static_cast<std::int32_t>(coder.decodeObject("x").asInt()))
        , owner(coder.decodeObject("owner"))
        , timer(coder.decodeInt("timer"))
        , stage(coder.decodeInt("stage"))
    {
    }

    std::string className() const override { return "TestPlacement"; }
    // The order of these calls is the member order on the wire: id, owner, x, timer. Reordering
    // them breaks the byte comparisons below.
    void encodeWithCoder(KeyedEncoder& coder) const override
    {
        coder.encodeObject(Value(std::to_string(id)), "id");
        coder.encodeObject(owner, "owner");
        coder.encodeObject(Value(std::to_string(x)), "x");
        coder.encodeInt(timer, "timer");
    }

    std::int32_t id = 0;
    std::int32_t x = 0;
    Value owner;
    std::int32_t timer = 0;
    std::int32_t stage = 0;
};

TEST(KeyedEncoder, KeepsKeysInTheOrderWritten)
{
    KeyedEncoder coder("Rec");
    coder.encodeString("b", "z");
    coder.encodeInt(2, "a");
    coder.encodeBool(true, "m");
    coder.encodeDouble(0.5, "d");
    coder.encodeObject(Value(), "n");
    // The value is replaced although its type changes, from the text "b" to the integer 3.
    coder.encodeInt(3, "z"); // written again: keeps its first place
    const Value v = coder.value();
    EXPECT_EQ(v.className(), "Rec");
    EXPECT_EQ(v.entries().keys(), (std::vector<std::string> { "z", "a", "m", "d", "n" }));
    EXPECT_EQ(v["z"], Value(3));
    EXPECT_TRUE(v["m"].isBool());
    EXPECT_TRUE(v["d"].isDouble());
    EXPECT_TRUE(v["n"].isNull());
}

TEST(KeyedEncoder, RecordGoesOutAsSealedTypedObject)
{
    // Decoded from {id: 7, x: 3} only, encoded again: texts for the integers, null for the
    // missing object, the integer 0 for the timer, nothing for the stage.
    auto record = std::make_shared<TestPlacement>(KeyedDecoder(Value::dictionary({ { "id", 7 }, { "x", 3 } })));
    // The member dictionary is empty, so the four members in the expected bytes come from the
    // record's encodeWithCoder.
    const Value sent = Value::object("TestPlacement", {}, record);
    // 43 is four sealed members (4 << 4) with inline traits (the low bits 3) and the dynamic bit
    // 08 clear. 1b is the class name's length, 13 * 2 + 1.
    const Bytes expected = hex("0a 43 1b 'TestPlacement' 05 'id' 0b 'owner' 03 'x' 0b 'timer'"
                               " 06 03 '7' 01 06 03 '3' 04 00");
    EXPECT_EQ(toHex(*Amf3Encoder::encode(sent)), toHex(expected));

    auto back = Amf3Decoder::decode(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entries().keys(), (std::vector<std::string> { "id", "owner", "x", "timer" }));
    EXPECT_EQ(back->objectData()->sealedCount, 4u);
    EXPECT_FALSE(back->objectData()->dynamic);
}

TEST(KeyedEncoder, RecordSentTwiceIsOneObject)
{
    const Value sent = Value::object("TestPlacement", {}, std::make_shared<TestPlacement>());
    // The outer array takes object index 0 and the record index 1, so the repeat is written as 1
    // << 1 = 2.
    auto bytes = Amf3Encoder::encode(Value::array({ sent, sent }));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->back(), 0x02); // the second is a reference to object 1
    auto decoded = Amf3Decoder::decode(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->at(0).identity(), decoded->at(1).identity());
}

TEST(KeyedEncoder, RecordsInAmf0AndInARequest)
{
    auto record = std::make_shared<TestPlacement>();
    record->id = 5;
    const Value sent = Value::object("TestPlacement", {}, record);
    // AMF0 has no integer type, so the timer goes out as marker 00 and eight bytes of double. The
    // closing 00 00 09 is an empty name and the object end marker.
    EXPECT_EQ(toHex(*Amf0Encoder::encode(sent)),
        toHex(hex("10 00 0d 'TestPlacement' 00 02 'id' 02 00 01 '5' 00 05 'owner' 05 00 01 'x' 02 00 01 '0'"
                  " 00 05 'timer' 00 00 00 00 00 00 00 00 00 00 00 09")));

    RemotingRequest request("garden.update", Value::array({ Value::array({ sent }) }));
    auto packet = RemotingPacket::read(*request.encode(1));
    ASSERT_TRUE(packet);
    // The body's value is the argument list: the first at(0) picks the only argument, an array,
    // and the second picks the record in it.
    const Value& first = packet->bodies[0].value.at(0).at(0);
    EXPECT_EQ(first.className(), "TestPlacement");
    EXPECT_EQ(first["id"], Value("5"));
}

} // namespace
