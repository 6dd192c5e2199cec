#include "AmfBytes.h"
#include "amf/RemotingPacket.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// A reply as a remoting server sends it: one header, then a result body whose value length is
// exact, a status body with the unknown length 0xFFFFFFFF and one with the length 0.
const Bytes kReply = hex("00 03 00 01"
                         " 00 0e 'ClientVersions' 01 00 00 00 05 11 06 05 '42'"
                         " 00 03"
                         " 00 0b '/1/onResult' 00 04 'null' 00 00 00 09 11 0a 0b 01 03 'a' 04 01 01"
                         " 00 0b '/2/onStatus' 00 00 ff ff ff ff 02 00 02 'no'"
                         " 00 0b '/3/onResult' 00 00 00 00 00 00 05");

TEST(RemotingPacket, ReadsHeadersAndBodiesWithEveryLengthForm)
{
    auto packet = RemotingPacket::read(kReply);
    ASSERT_TRUE(packet) << packet.error();
    EXPECT_EQ(packet->version, 3);
    ASSERT_EQ(packet->headers.size(), 1u);
    EXPECT_EQ(packet->headers[0].name, "ClientVersions");
    EXPECT_TRUE(packet->headers[0].mustUnderstand);
    EXPECT_EQ(packet->headers[0].value, Value("42"));
    ASSERT_EQ(packet->bodies.size(), 3u);
    EXPECT_EQ(packet->bodies[0].target, "/1/onResult");
    EXPECT_EQ(packet->bodies[0].response, "null");
    EXPECT_EQ(packet->bodies[0].value, Value::dictionary({ { "a", 1 } }));
    EXPECT_EQ(packet->bodies[1].value, Value("no"));
    EXPECT_TRUE(packet->bodies[2].value.isNull());
}

TEST(RemotingPacket, TellsResultsFromStatus)
{
    auto packet = RemotingPacket::read(kReply);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->bodies[0].kind(), RemotingBodyKind::Result);
    EXPECT_EQ(packet->bodies[1].kind(), RemotingBodyKind::Status);
    EXPECT_EQ((RemotingBody { "shop.buyItems", "/1", {} }.kind()), RemotingBodyKind::Other);
    EXPECT_EQ((RemotingBody { "onResult", "", {} }.kind()), RemotingBodyKind::Other);
}

TEST(RemotingPacket, LastHeaderOfANameWins)
{
    RemotingPacket packet;
    packet.headers = { { "ClientVersions", false, "1" }, { "other", false, "x" }, { "ClientVersions", false, "2" } };
    ASSERT_NE(packet.header("ClientVersions"), nullptr);
    EXPECT_EQ(packet.header("ClientVersions")->value, Value("2"));
    EXPECT_EQ(packet.header("missing"), nullptr);
}

TEST(RemotingPacket, EachHeaderAndBodyHasItsOwnTables)
{
    // Reading: a reference into the previous value's string table is out of range.
    const Bytes headerThenBody = hex("00 03 00 01 00 01 'h' 00 00 00 00 05 11 06 05 'ab'"
                                     " 00 01 00 01 't' 00 01 'r' 00 00 00 03 11 06 00");
    auto crossing = RemotingPacket::read(headerThenBody);
    ASSERT_FALSE(crossing);
    EXPECT_NE(crossing.error().find("string reference 0"), std::string::npos) << crossing.error();

    const Bytes bodyThenBody = hex("00 03 00 00 00 02"
                                   " 00 01 't' 00 01 'r' 00 00 00 05 11 09 03 01 01"
                                   " 00 01 't' 00 01 'r' 00 00 00 03 11 09 00");
    EXPECT_FALSE(RemotingPacket::read(bodyThenBody));

    // Writing: the same string and the same array go out in full in every value.
    Value shared = Value::array({ "ab" });
    RemotingPacket packet;
    packet.headers = { { "h", false, "ab" } };
    packet.bodies = { { "t", "r", shared }, { "t", "r", shared } };
    EXPECT_EQ(toHex(*packet.write()),
        toHex(hex("00 03 00 01 00 01 'h' 00 00 00 00 05 11 06 05 'ab'"
                  " 00 02"
                  " 00 01 't' 00 01 'r' 00 00 00 08 11 09 03 01 06 05 'ab'"
                  " 00 01 't' 00 01 'r' 00 00 00 08 11 09 03 01 06 05 'ab'")));
}

TEST(RemotingPacket, ExactLengthBoundsItsValue)
{
    // The length says 2 but the string needs 4 bytes: the value may not read past its length.
    EXPECT_FALSE(RemotingPacket::read(hex("00 00 00 00 00 01 00 01 't' 00 01 'r' 00 00 00 02 02 00 02 'ab'")));
    // A length beyond the packet is an error, even when the value would fit.
    auto past = RemotingPacket::read(hex("00 00 00 00 00 01 00 01 't' 00 01 'r' 00 00 00 09 05"));
    ASSERT_FALSE(past);
    EXPECT_NE(past.error().find("runs past the end"), std::string::npos);
    // A length longer than its value skips to where the length ends.
    auto padded = RemotingPacket::read(hex("00 00 00 00 00 02 00 01 't' 00 01 'r' 00 00 00 02 05 ff"
                                           " 00 01 'u' 00 01 'r' 00 00 00 01 06"));
    ASSERT_TRUE(padded) << padded.error();
    EXPECT_TRUE(padded->bodies[1].value.isUndefined());
}

TEST(RemotingPacket, WritesExactLengthsInBothVersions)
{
    RemotingPacket packet;
    packet.version = 0;
    packet.headers = { { "h", true, 1 } };
    packet.bodies = { { "/1/onResult", "", Value::array({ "x" }) } };
    const Bytes amf0 = hex("00 00 00 01 00 01 'h' 01 00 00 00 09 00 3f f0 00 00 00 00 00 00"
                           " 00 01 00 0b '/1/onResult' 00 00 00 00 00 09 0a 00 00 00 01 02 00 01 'x'");
    EXPECT_EQ(toHex(*packet.write()), toHex(amf0));
    auto back = RemotingPacket::read(amf0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, 0);
    EXPECT_EQ(back->headers[0].value, Value(1.0));
    EXPECT_EQ(back->bodies[0].value, Value::array({ "x" }));
}

TEST(RemotingPacket, EmptyPacket)
{
    RemotingPacket packet;
    EXPECT_EQ(toHex(*packet.write()), "00 03 00 00 00 00");
    auto back = RemotingPacket::read(hex("00 03 00 00 00 00"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->bodies.empty());
}

} // namespace
