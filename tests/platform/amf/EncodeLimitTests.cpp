// Values whose encoding could grow far past their own size: containers shared level by level
// (each level holds the one below twice) and output past the encoder's limit.

#include "AmfBytes.h"
#include "AmfJson.h"
#include "amf/Amf0Decoder.h"
#include "amf/Amf0Encoder.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"
#include "amf/RemotingPacket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// An array of `fillers` distinct empty arrays, then `levels` levels where each level is an array
// holding the level below twice. Written out in full, level n alone takes 2^n empty arrays.
Value sharedGraph(int fillers, int levels)
{
    std::vector<Value> items;
    items.reserve(std::size_t(fillers));
    for (int i = 0; i < fillers; ++i)
        items.push_back(Value::array());
    Value level = Value::array();
    for (int i = 0; i < levels; ++i)
        level = Value::array({ level, level });
    return Value::array({ Value::array(std::move(items)), level });
}

// The graph as an AMF0 value holding AMF3 data, as it arrives from a peer: small on the wire.
Bytes amf0HoldingAmf3(const Value& value)
{
    auto amf3 = Amf3Encoder::encode(value);
    EXPECT_TRUE(amf3) << amf3.error();
    Bytes bytes = { 0x11 };
    bytes.insert(bytes.end(), amf3->begin(), amf3->end());
    return bytes;
}

// Level `depth` of the decoded graph: both items of every level are one container.
testing::AssertionResult sharesEveryLevel(const Value& root, int levels)
{
    Value level = root.items().at(1);
    for (int i = levels; i > 0; --i) {
        if (level.items().size() != 2)
            return testing::AssertionFailure() << "level " << i << " holds " << level.items().size();
        if (level.items()[0].identity() != level.items()[1].identity())
            return testing::AssertionFailure() << "level " << i << " holds two copies";
        level = level.items()[0];
    }
    return testing::AssertionSuccess();
}

TEST(AmfEncodeLimits, SharedGraphPastTheReferenceTableIsRefusedAsAmf0)
{
    const Bytes wire = amf0HoldingAmf3(sharedGraph(70'000, 40));
    ASSERT_LT(wire.size(), 300'000u);
    // A seed for the AMF fuzz target, whose first byte 1 asks for an AMF0 value (fuzz/amf/FuzzAmf.cpp).
    if (const char* dir = std::getenv("TESSALY_HOSTILE_AMF_DIR")) {
        std::ofstream out(std::string(dir) + "/hostile-shared-graph", std::ios::binary);
        out.put(1);
        out.write(reinterpret_cast<const char*>(wire.data()), std::streamsize(wire.size()));
    }
    auto decoded = Amf0Decoder::decode(wire);
    ASSERT_TRUE(decoded) << decoded.error();

    auto encoded = Amf0Encoder::encode(*decoded);
    ASSERT_FALSE(encoded) << "wrote " << encoded->size() << " bytes";
    EXPECT_NE(encoded.error().find("reference table"), std::string::npos) << encoded.error();

    // Inside a packet, the same refusal reaches the caller.
    RemotingPacket packet;
    packet.version = 0;
    packet.bodies.push_back({ "/1/onResult", "null", *decoded });
    auto written = packet.write();
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("reference table"), std::string::npos) << written.error();
}

// The JSON form keeps the sharing ("$id"/"$ref"), so it stays near the wire's size; made back into a
// value, the graph meets the same refusal when written as AMF0.
TEST(AmfEncodeLimits, SharedGraphInTheJsonFormStaysSmallAndIsRefusedAsAmf0)
{
    auto decoded = Amf0Decoder::decode(amf0HoldingAmf3(sharedGraph(70'000, 40)));
    ASSERT_TRUE(decoded) << decoded.error();
    auto json = AmfJson::fromValue(*decoded);
    ASSERT_TRUE(json) << json.error();
    EXPECT_LT(json->dump().size(), 2'000'000u);

    auto back = AmfJson::toValue(*json);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(sharesEveryLevel(*back, 40));
    auto encoded = Amf0Encoder::encode(*back);
    ASSERT_FALSE(encoded) << "wrote " << encoded->size() << " bytes";
    EXPECT_NE(encoded.error().find("reference table"), std::string::npos) << encoded.error();
}

TEST(AmfEncodeLimits, SharedGraphWithinTheTableRoundTrips)
{
    const Value graph = sharedGraph(1'000, 40);
    for (const bool amf0 : { true, false }) {
        SCOPED_TRACE(amf0 ? "AMF0" : "AMF3");
        auto bytes = amf0 ? Amf0Encoder::encode(graph) : Amf3Encoder::encode(graph);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_LT(bytes->size(), 20'000u);
        auto back = amf0 ? Amf0Decoder::decode(*bytes) : Amf3Decoder::decode(*bytes);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->items().at(0).items().size(), 1'000u);
        EXPECT_TRUE(sharesEveryLevel(*back, 40));
    }
}

// Output past the limit ends the encode with a clear error, whatever write passes it.
struct OutputCase {
    const char* name;
    Value value;
};

void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << c.name;
}

class AmfOutputLimit : public testing::TestWithParam<OutputCase> { };

TEST_P(AmfOutputLimit, PassingTheLimitIsAnError)
{
    AmfEncodeOptions options;
    options.maxOutputBytes = 4096;
    for (const bool amf0 : { true, false }) {
        SCOPED_TRACE(amf0 ? "AMF0" : "AMF3");
        auto bytes
            = amf0 ? Amf0Encoder::encode(GetParam().value, options) : Amf3Encoder::encode(GetParam().value, options);
        ASSERT_FALSE(bytes) << "wrote " << bytes->size() << " bytes";
        EXPECT_NE(bytes.error().find("passes the limit of 4096 bytes"), std::string::npos) << bytes.error();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AmfOutputLimit,
    testing::Values(OutputCase { "OneLongString", Value(std::string(5000, 'x')) },
        OutputCase { "ManySmallNumbers", Value::array(std::vector<Value>(1000, Value(1.5))) },
        OutputCase { "NumberAsTheLastWrite",
            Value::array({ Value(std::string(4070, 'x')), Value(1.5), Value(2.5), Value(3.5) }) }),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST(AmfEncodeLimits, OutputAtTheLimitIsWritten)
{
    const Value value(std::string(100, 'x'));
    const std::size_t size = Amf0Encoder::encode(value)->size();
    AmfEncodeOptions options;
    options.maxOutputBytes = size;
    EXPECT_TRUE(Amf0Encoder::encode(value, options));
    options.maxOutputBytes = size - 1;
    EXPECT_FALSE(Amf0Encoder::encode(value, options));
}

} // namespace
