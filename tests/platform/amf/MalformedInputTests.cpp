/*
 * Feeds damaged, oversized and deeply nested input to the AMF0, AMF3 and packet readers and
 * expects an error result each time. A table of cases pairs bytes with a part of the expected
 * message, and one helper sends each case to the reader it names. Other tests cut valid input at
 * every offset and set the limits on decoded size, input size and depth. Several of them also
 * decode an accepted input, so that a reader refusing everything would not pass.
 */
#include "AmfBytes.h"
#include "amf/Amf0Decoder.h"
#include "amf/Amf3Decoder.h"
#include "amf/RemotingPacket.h"
#include "amf/RemotingRequest.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

enum class Form { Amf0, Amf3, Packet };

// Brings the three readers to one result type so that a single loop can run all the cases. A
// packet has no single value, so success is reported as its body count, while a failure keeps the
// reader's own message for the text comparison.
Result<Value> decodeAs(Form form, const Bytes& bytes, const AmfDecodeOptions& options = {})
{
    switch (form) {
    case Form::Amf0: return Amf0Decoder::decode(bytes, options);
    case Form::Amf3: return Amf3Decoder::decode(bytes, options);
    case Form::Packet: {
        auto packet = RemotingPacket::read(bytes, options);
        if (!packet)
            return Result<Value>::failure(packet.error());
        return Value(static_cast<std::int64_t>(packet->bodies.size()));
    }
    }
    return Result<Value>::failure("unknown form");
}

// Joins copies of a unit end to end. With a unit that opens one container, such as 09 03 01 (an
// AMF3 array of one item), n copies open n nested levels. The count must not be negative, because
// it is multiplied into an unsigned size for the reserve.
Bytes repeat(const Bytes& unit, int times)
{
    Bytes out;
    out.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

struct BadCase {
    const char* name;
    Form form;
    Bytes bytes;
    const char* error; // a part of the expected message
};

// AMF3 lengths and counts carry a flag in the low bit: 09 is 4 * 2 + 1, a text of four bytes, and
// ff ff ff ff is the largest, 268,435,455. An even number is a reference instead, so 02 means
// index 1. Each count or length case claims more than the bytes that follow can hold. The expected
// message matters as much as the failure, since it shows that the intended check stopped the input
// and not a later one.
std::vector<BadCase> badCases()
{
    // Flags 07 mean an inline object with inline externalizable traits, and 3b is the name's
    // length, 29 * 2 + 1. After this prefix each 0a 01 is a new object using traits reference 0,
    // so every proxy holds the next one as its body.
    const Bytes proxy = hex("0a 07 3b 'flex.messaging.io.ObjectProxy'");
    // The cycle cases refer to index 0, the array still being read. In the switched-value case,
    // the empty AMF3 array inside the AMF0 array gets no AMF0 index, so only index 0 exists and
    // reference 1 is out of range.
    return {
        // Lengths and counts beyond the input.
        { "amf3 string past the end", Form::Amf3, hex("06 09 'a'"), "runs past the end" },
        { "amf3 largest string length", Form::Amf3, hex("06 ff ff ff ff"), "runs past the end" },
        { "amf3 xml past the end", Form::Amf3, hex("0b 07 'a'"), "runs past the end" },
        { "amf3 bytes past the end", Form::Amf3, hex("0c ff ff ff ff 00"), "runs past the end" },
        { "amf3 huge array count", Form::Amf3, hex("09 ff ff ff ff 01"), "runs past the end" },
        { "amf3 huge traits", Form::Amf3, hex("0a ff ff ff f3 01"), "run past the end" },
        { "amf3 huge int vector", Form::Amf3, hex("0d ff ff ff ff 00 00 00 00 01"), "runs past the end" },
        { "amf3 huge double vector", Form::Amf3, hex("0f 05 00 00 00 00 00 00 00 00 00"), "runs past the end" },
        { "amf3 huge object vector", Form::Amf3, hex("10 ff ff ff ff 00 01"), "runs past the end" },
        { "amf3 huge dictionary", Form::Amf3, hex("11 ff ff ff ff 00 01 01"), "runs past the end" },
        { "amf3 truncated double", Form::Amf3, hex("05 40 00"), "needs 8 bytes" },
        { "amf3 truncated integer", Form::Amf3, hex("04 ff ff"), "needs 1 bytes" },
        { "amf0 string past the end", Form::Amf0, hex("02 00 05 'ab'"), "runs past the end" },
        { "amf0 huge long string", Form::Amf0, hex("0c ff ff ff ff 'ab'"), "runs past the end" },
        { "amf0 huge xml", Form::Amf0, hex("0f ff ff ff ff"), "runs past the end" },
        { "amf0 huge strict array", Form::Amf0, hex("0a ff ff ff ff 05"), "runs past the end" },
        { "amf0 name past the end", Form::Amf0, hex("03 00 05 'a'"), "runs past the end" },
        { "amf0 object without end", Form::Amf0, hex("03 00 01 'a' 05"), "needs 2 bytes" },
        { "amf0 truncated date", Form::Amf0, hex("0b 40 8f 40 00 00 00 00 00 00"), "needs 2 bytes" },
        // Bad references.
        { "amf3 string reference", Form::Amf3, hex("09 05 01 06 03 'a' 06 02"), "string reference 1 out of range" },
        { "amf3 object reference", Form::Amf3, hex("09 03 01 09 02"), "object reference 1 out of range" },
        { "amf3 traits reference", Form::Amf3, hex("0a 05"), "traits reference 1 out of range" },
        { "amf3 self reference", Form::Amf3, hex("09 03 01 09 00"), "cycle" },
        { "amf0 reference", Form::Amf0, hex("07 00 00"), "object reference 0 out of range" },
        { "amf0 self reference", Form::Amf0, hex("0a 00 00 00 01 07 00 00"), "cycle" },
        { "amf0 reference into switched value", Form::Amf0, hex("0a 00 00 00 02 11 09 01 01 07 00 01"),
            "out of range" },
        // Markers and classes that carry no value here.
        { "amf3 unknown marker", Form::Amf3, hex("12"), "unknown AMF3 marker" },
        { "amf3 other externalizable", Form::Amf3, hex("0a 07 09 'Evil' 01"), "unsupported externalizable" },
        { "amf0 object end as value", Form::Amf0, hex("0a 00 00 00 01 09"), "object end marker" },
        { "amf0 movie clip", Form::Amf0, hex("04"), "unsupported AMF0 marker 0x04" },
        { "trailing bytes", Form::Amf3, hex("01 01"), "1 bytes follow the value" },
        { "empty input", Form::Amf3, hex(""), "needs 1 bytes" },
        // Packets.
        { "packet without header count", Form::Packet, hex("00 03"), "needs 2 bytes" },
        { "packet header missing", Form::Packet, hex("00 03 00 01"), "needs 2 bytes" },
        { "packet body missing", Form::Packet, hex("00 03 00 00 00 02 00 00 00 00 00 00 00 00 05"), "needs 2 bytes" },
        { "packet value length past the end", Form::Packet, hex("00 03 00 00 00 01 00 01 't' 00 01 'r' 00 00 10 00 05"),
            "value length 4096 runs past the end" },
        { "packet value longer than its length", Form::Packet,
            hex("00 03 00 00 00 01 00 01 't' 00 01 'r' 00 00 00 02 11 06 05 'ab'"), "needs" },
        { "packet name past the end", Form::Packet, hex("00 03 00 01 ff ff 'x'"), "runs past the end" },
        // Nesting 10,000 deep, through every container.
        { "amf3 arrays", Form::Amf3, repeat(hex("09 03 01"), 10000) + hex("01"), "nesting deeper than 256" },
        { "amf3 anonymous objects", Form::Amf3, repeat(hex("0a 0b 01 03 'a'"), 10000), "nesting deeper" },
        { "amf3 typed objects", Form::Amf3, hex("0a 13 03 'T' 03 'v'") + repeat(hex("0a 01"), 10000),
            "nesting deeper" },
        { "amf3 mixed arrays", Form::Amf3, repeat(hex("09 01 03 'k'"), 10000), "nesting deeper" },
        { "amf3 object vectors", Form::Amf3, repeat(hex("10 03 00 01"), 10000), "nesting deeper" },
        { "amf3 dictionaries", Form::Amf3, repeat(hex("11 03 00 01"), 10000), "nesting deeper" },
        { "amf3 object proxies", Form::Amf3, proxy + repeat(hex("0a 01"), 10000), "nesting deeper" },
        { "amf0 strict arrays", Form::Amf0, repeat(hex("0a 00 00 00 01"), 10000), "nesting deeper" },
        { "amf0 objects", Form::Amf0, repeat(hex("03 00 01 'a'"), 10000), "nesting deeper" },
        { "amf0 ecma arrays", Form::Amf0, repeat(hex("08 00 00 00 01 00 01 'a'"), 10000), "nesting deeper" },
        { "amf0 typed objects", Form::Amf0, repeat(hex("10 00 01 'T' 00 01 'a'"), 10000), "nesting deeper" },
        { "amf0 then amf3", Form::Amf0, repeat(hex("0a 00 00 00 01"), 5000) + hex("11") + repeat(hex("09 03 01"), 5000),
            "nesting deeper" },
        { "packet body", Form::Packet,
            hex("00 03 00 00 00 01 00 01 't' 00 01 'r' ff ff ff ff 11") + repeat(hex("09 03 01"), 10000),
            "nesting deeper" },
    };
}

TEST(MalformedInput, EveryCaseEndsInAnError)
{
    for (const auto& c : badCases()) {
        SCOPED_TRACE(c.name);
        auto result = decodeAs(c.form, c.bytes);
        // The message is built only when the assertion fails, which is when the result holds a
        // value to describe. A case that decodes ends the whole loop, while a wrong message below
        // lets the remaining cases run.
        ASSERT_FALSE(result) << result->describe();
        EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    }
}

Bytes validPacket()
{
    // Headers and bodies in both encodings, with string, object and traits references.
    Value item = Value::object("Item", { { "id", 1 }, { "name", "axe" } });
    item.mutableObjectData()->sealedCount = 2;
    // The same item stands first and last, and the whole list is used under two keys below, so the
    // written packet holds references to containers at two levels.
    Value items = Value::array({ item, Value::object("Item", { { "id", 2 }, { "name", "axe" } }), item });
    Value reply = Value::dictionary({ { "items", items }, { "again", items }, { "when", Value::date(1.5) },
        { "blob", Value::bytes({ 1, 2, 3 }) }, { "ints", Value::vector(VectorType::Int, { 1, 2 }) } });
    RemotingPacket packet;
    packet.headers = { { "ClientVersions", false, "1.2" }, { "AppendToGatewayUrl", true, "?x=1" } };
    packet.bodies
        = { { "/1/onResult", "null", reply }, { "/2/onStatus", "null", Value::dictionary({ { "code", 906 } }) } };
    return *packet.write();
}

TEST(MalformedInput, PacketTruncatedAtEveryOffset)
{
    // The handwritten packet covers AMF0 forms: a header value of unknown length (ff ff ff ff), an
    // ECMA array whose count of 0 does not match its one member, and a body whose length field is
    // 0 although a value follows. In that body the typed object is index 0 and the empty object
    // under x is index 1, which y refers to with 07 00 01.
    for (const Bytes& full : { validPacket(),
             hex("00 00 00 01 00 01 'h' 00 ff ff ff ff 08 00 00 00 00 00 01 'a' 00 3f f0 00 00 00 00 00 00 00 00 09"
                 " 00 01 00 01 't' 00 00 00 00 00 00 10 00 01 'T' 00 01 'x' 03 00 00 09 00 01 'y' 07 00 01 00 00 "
                 "09") }) {
        // The uncut packet must read first; otherwise every cut would fail for an unrelated reason
        // and prove nothing.
        ASSERT_TRUE(RemotingPacket::read(full));
        for (std::size_t cut = 0; cut < full.size(); ++cut) {
            const Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
            auto result = RemotingPacket::read(part);
            EXPECT_FALSE(result) << "cut at " << cut << " of " << full.size();
        }
    }
}

TEST(MalformedInput, ValueTruncatedAtEveryOffset)
{
    // Reply is a dynamic object with two sealed members. In the second Item, 0a 05 takes traits 1,
    // and 06 0c is string 6, 'axe'. Then 09 02 makes "again" the array at object index 1. The
    // dynamic member 'note' holds one byte, and the final 01 is the empty name that ends the
    // dynamic members, so even the last byte is needed.
    const Bytes full = hex("0a 2b 0b 'Reply' 0b 'items' 0b 'again' 09 05 01 0a 23 09 'Item' 05 'id' 09 'name' 04 01"
                           " 06 07 'axe' 0a 05 04 02 06 0c 09 02 09 'note' 0c 03 ff 01");
    ASSERT_TRUE(Amf3Decoder::decode(full));
    for (std::size_t cut = 0; cut < full.size(); ++cut)
        EXPECT_FALSE(Amf3Decoder::decode(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut))))
            << "cut at " << cut;
}

TEST(MalformedInput, ReferencesCannotAmplifyPastTheBudget)
{
    // A 60,000-byte string referenced 5,000 times is 70 KB on the wire and 300 MB decoded.
    const Bytes text = hex("06 87 a9 41") + Bytes(60000, 'x');
    // The count ce 11 is 78 * 128 + 17 = 10,001, or 5,000 items: the text itself and 4,999
    // references to string 0, two bytes each.
    const Bytes bytes = hex("09 ce 11 01") + text + repeat(hex("06 00"), 4999);
    AmfDecodeOptions options;
    // 64 MB is 67,108,864 bytes, which the text alone passes at its 1,119th copy, long before the
    // array ends.
    options.limits.maxDecodedBytes = 64 << 20;
    auto result = Amf3Decoder::decode(bytes, options);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("exceed"), std::string::npos) << result.error();
    // A hundred references (6 MB) are within the default budget.
    auto fewer = Amf3Decoder::decode(hex("09 81 49 01") + text + repeat(hex("06 00"), 99));
    ASSERT_TRUE(fewer) << fewer.error();
    EXPECT_EQ(fewer->size(), 100u);
}

// The limit counts the whole input, with markers and lengths. The texts of eight letters make
// inputs of 10 and 11 bytes and are refused, while the text of five makes 7 bytes and passes.
TEST(MalformedInput, OversizedInputIsRefused)
{
    AmfDecodeOptions options;
    options.limits.maxInputBytes = 8;
    EXPECT_FALSE(Amf3Decoder::decode(hex("06 11 'abcdefgh'"), options));
    EXPECT_FALSE(Amf0Decoder::decode(hex("02 00 08 'abcdefgh'"), options));
    EXPECT_FALSE(RemotingPacket::read(hex("00 03 00 00 00 00 00 00 00"), options));
    EXPECT_TRUE(Amf3Decoder::decode(hex("06 0b 'abcde'"), options));
}

TEST(MalformedInput, DepthLimitIsAdjustable)
{
    // The 300 arrays hold a null at the centre. They pass the default depth of 256 but fit a limit
    // of exactly 300, so the limit itself is still allowed and the null adds no level.
    const Bytes bytes = repeat(hex("09 03 01"), 300) + hex("01");
    EXPECT_FALSE(Amf3Decoder::decode(bytes));
    AmfDecodeOptions options;
    options.limits.maxDepth = 300;
    EXPECT_TRUE(Amf3Decoder::decode(bytes, options));
}

} // namespace
