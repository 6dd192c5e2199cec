#include "AmfBytes.h"
#include "amf/Amf0Decoder.h"
#include "amf/Amf0Encoder.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"
#include "amf/RemotingPacket.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Hand-written streams in the form encoders write them; decoding and encoding again must give
// the same bytes, references and traits included.
const char* const kAmf3Streams[] = {
    // A typed reply with sealed and dynamic members, an array of records sharing traits and
    // strings, and a second reference to that array.
    ("0a 2b 0b 'Reply' 0b 'items' 0b 'again' 09 05 01 0a 23 09 'Item' 05 'id' 09 'name' 04 01 06 07 'axe'"
     " 0a 05 04 02 06 0c 09 02 09 'note' 06 0c 01"),
    // Every referenceable kind, each referenced once more.
    "09 15 01 0c 03 07 0b 09 '<a/>' 0a 0b 01 01 11 01 00 0d 01 00 0d 0a 11 08 0a 06 0b 04 0c 02",
    // A mixed array holding a dictionary keyed by objects and a date.
    "09 03 03 'k' 11 05 00 0a 0b 01 01 04 01 0a 04 04 02 01 08 01 40 8f 40 00 00 00 00 00",
    // Vectors, the object vector holding anonymous objects that share traits.
    "09 07 01 0d 03 01 ff ff ff fe 0f 01 00 10 05 00 0d 'Object' 0a 0b 01 03 'a' 02 01 0a 01 03 'b' 03 01",
    // An array with both parts and repeated keys as string references.
    "09 05 03 'a' 06 00 01 09 01 00 06 00 01 06 00",
};

TEST(RoundTrip, Amf3StreamsEncodeToTheSameBytes)
{
    for (const char* stream : kAmf3Streams) {
        SCOPED_TRACE(stream);
        const Bytes bytes = hex(stream);
        auto decoded = Amf3Decoder::decode(bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        auto encoded = Amf3Encoder::encode(*decoded);
        ASSERT_TRUE(encoded) << encoded.error();
        EXPECT_EQ(toHex(*encoded), toHex(bytes));
    }
}

TEST(RoundTrip, Amf0StreamsEncodeToTheSameBytes)
{
    const Bytes streams[] = {
        // Objects, a reference, a typed object referring back, an ECMA array holding a date.
        hex("0a 00 00 00 04 03 00 01 'a' 01 00 00 00 09 07 00 01 10 00 01 'T' 00 01 'x' 07 00 01 00 00 09"
            " 08 00 00 00 01 00 01 'k' 0b 40 8f 40 00 00 00 00 00 00 00 00 00 09"),
        // A long string, and two switches sharing the AMF3 tables.
        hex("03 00 01 's' 0c 00 01 00 00") + Bytes(65536, 'y')
            + hex("00 01 'b' 11 0c 03 05 00 01 'c' 11 0c 00 00 00 09"),
    };
    for (const Bytes& bytes : streams) {
        auto decoded = Amf0Decoder::decode(bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        auto encoded = Amf0Encoder::encode(*decoded);
        ASSERT_TRUE(encoded) << encoded.error();
        EXPECT_EQ(toHex(*encoded), toHex(bytes));
    }
}

TEST(RoundTrip, PacketsEncodeToTheSameBytes)
{
    const Bytes version3
        = hex("00 03 00 01 00 0e 'ClientVersions' 00 00 00 00 05 11 06 05 '42'"
              " 00 02 00 0b '/1/onResult' 00 04 'null' 00 00 00 0d 11 0a 23 03 'R' 03 'a' 03 'b' 04 01 06 00"
              " 00 0b '/2/onStatus' 00 04 'null' 00 00 00 02 11 01");
    const Bytes version0
        = hex("00 00 00 00 00 01 00 0b '/1/onResult' 00 00 00 00 00 0c 0a 00 00 00 01 02 00 04 'text'");
    for (const Bytes& bytes : { version3, version0 }) {
        auto packet = RemotingPacket::read(bytes);
        ASSERT_TRUE(packet) << packet.error();
        auto encoded = packet->write();
        ASSERT_TRUE(encoded) << encoded.error();
        EXPECT_EQ(toHex(*encoded), toHex(bytes));
    }
}

} // namespace
