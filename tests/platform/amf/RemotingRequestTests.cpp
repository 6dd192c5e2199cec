/*
 * Checks the packet a remoting request encodes to: its headers, the command as target, the
 * response built from the call number, and the arguments. One sample request serves several tests,
 * which compare it with hand-written bytes, change one of its headers or read it back through the
 * packet reader. A request without a command or arguments is covered too.
 */
#include "AmfBytes.h"
#include "amf/RemotingRequest.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Builds a fresh request on each call, so a test may change its copy without touching the others.
// The order of the setHeader calls is the order of the headers in the packet, and the byte
// comparison depends on it.
RemotingRequest buyItems()
{
    RemotingRequest request("shop.buyItems", Value::array({ "12", "1", "0", "17", "3", "0", "garden" }));
    request.setHeader("gameVersion", "-1");
    request.setHeader("catalogVersion", "-1");
    request.setHeader("clientSSTS", "-1");
    request.setHeader("appVersion", "1.0");
    request.setHeader("deviceType", "iPad2,1");
    request.setHeader("osVersion", "4.3.5");
    return request;
}

// The lengths in the expected bytes cover the marker 11 and all that follows it. A header holding
// "-1" takes 11 06 05 and two characters, so 5. The body takes 4 bytes for the marker and array
// head, then 4 + 3 + 3 + 4 + 3 + 2 + 8 for the strings, 31 in all or 1f. The repeated "0" needs
// only 2 bytes, as a reference.
TEST(RemotingRequest, BuyItemsPacketIsByteExact)
{
    // Version 3; six headers, none to be understood, each value an AMF3 string behind the switch
    // marker with tables of its own (so "-1" goes out in full three times); one body with the
    // command as target, "/7" as response and the seven strings, the repeated "0" as a
    // reference to string 2.
    const Bytes expected = hex("00 03 00 06"
                               " 00 0b 'gameVersion' 00 00 00 00 05 11 06 05 '-1'"
                               " 00 0e 'catalogVersion' 00 00 00 00 05 11 06 05 '-1'"
                               " 00 0a 'clientSSTS' 00 00 00 00 05 11 06 05 '-1'"
                               " 00 0a 'appVersion' 00 00 00 00 06 11 06 07 '1.0'"
                               " 00 0a 'deviceType' 00 00 00 00 0a 11 06 0f 'iPad2,1'"
                               " 00 09 'osVersion' 00 00 00 00 08 11 06 0b '4.3.5'"
                               " 00 01"
                               " 00 0d 'shop.buyItems' 00 02 '/7' 00 00 00 1f"
                               " 11 09 0f 01 06 05 '12' 06 03 '1' 06 03 '0' 06 05 '17' 06 03 '3' 06 04 06 0d 'garden'");
    auto encoded = buyItems().encode(7);
    ASSERT_TRUE(encoded) << encoded.error();
    EXPECT_EQ(toHex(*encoded), toHex(expected));
}

TEST(RemotingRequest, HeaderSetAgainReplacesItInPlace)
{
    RemotingRequest request = buyItems();
    request.setHeader("catalogVersion", "88", true);
    ASSERT_EQ(request.headers().size(), 6u);
    // Index 1 is where buyItems first put this header; appending the new one would have moved it
    // to the end.
    EXPECT_EQ(request.headers()[1].name, "catalogVersion");
    EXPECT_EQ(request.headers()[1].value, Value("88"));
    EXPECT_TRUE(request.headers()[1].mustUnderstand);
}

TEST(RemotingRequest, MissingCommandTargetsNull)
{
    RemotingRequest request;
    const RemotingPacket packet = request.packet(1);
    ASSERT_EQ(packet.bodies.size(), 1u);
    EXPECT_EQ(packet.bodies[0].target, "null");
    EXPECT_EQ(packet.bodies[0].response, "/1");
    EXPECT_TRUE(packet.headers.empty());
    // The arguments default to an empty array, not null: 09 01 01 is an array with no elements and
    // no keys, and the switch marker brings the length to 4.
    EXPECT_EQ(
        toHex(*request.encode(1)), toHex(hex("00 03 00 00 00 01 00 04 'null' 00 02 '/1' 00 00 00 04 11 09 01 01")));
}

TEST(RemotingRequest, DecodedBackItCarriesTheArguments)
{
    auto packet = RemotingPacket::read(*buyItems().encode(12));
    ASSERT_TRUE(packet) << packet.error();
    EXPECT_EQ(packet->headers.size(), 6u);
    EXPECT_EQ(packet->header("deviceType")->value, Value("iPad2,1"));
    EXPECT_EQ(packet->bodies[0].response, "/12");
    // A second request serves as the expected value, which works because buyItems gives the same
    // arguments each time.
    EXPECT_EQ(packet->bodies[0].value, buyItems().arguments());
}

} // namespace
