#include "AmfBytes.h"
#include "amf/Amf0Decoder.h"
#include "amf/Amf3Decoder.h"
#include "amf/AmfInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace tessaly;
using namespace tessaly::test;

namespace {

Bytes vrString(std::string_view text)
{
    Bytes out = hex("");
    const std::uint32_t header = static_cast<std::uint32_t>(text.size() << 1 | 1);
    if (header < 0x80) {
        out.push_back(static_cast<std::uint8_t>(header));
    } else {
        out.push_back(static_cast<std::uint8_t>(header >> 7 | 0x80));
        out.push_back(static_cast<std::uint8_t>(header & 0x7f));
    }
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

TEST(Amf3Decoder, ReferencesShareTheDecodedContainer)
{
    auto decoded = Amf3Decoder::decode(hex("09 07 01 09 03 01 04 01 09 02 0a 0b 01 03 'k' 09 02 01"));
    ASSERT_TRUE(decoded) << decoded.error();
    const Value& first = decoded->at(0);
    EXPECT_EQ(first.identity(), decoded->at(1).identity());
    EXPECT_EQ(first.identity(), decoded->at(2)["k"].identity());
    // Two equal arrays stay two containers.
    auto equal = Amf3Decoder::decode(hex("09 05 01 09 03 01 04 01 09 03 01 04 01"));
    ASSERT_TRUE(equal);
    EXPECT_NE(equal->at(0).identity(), equal->at(1).identity());
}

TEST(Amf3Decoder, DatesXmlAndBytesAreReferenceable)
{
    auto decoded = Amf3Decoder::decode(hex("09 09 01 08 01 40 8f 40 00 00 00 00 00 08 02 0c 03 07 0c 04"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->at(1), Value::date(1.0));
    EXPECT_EQ(decoded->at(3).identity(), decoded->at(2).identity());
}

TEST(Amf3Decoder, WrapperClassesAreUnwrapped)
{
    // The array collection and the object proxy each hold one value, which takes their place.
    auto collection = Amf3Decoder::decode(
        hex("0a 07") + vrString("flex.messaging.io.ArrayCollection") + hex("09 05 01 06 03 'a' 06 02"));
    ASSERT_TRUE(collection) << collection.error();
    EXPECT_EQ(*collection, Value::array({ "a", "a" }));

    auto proxy = Amf3Decoder::decode(
        hex("0a 07") + vrString("flex.messaging.io.ObjectProxy") + hex("0a 0b 01 03 'k' 04 07 01"));
    ASSERT_TRUE(proxy) << proxy.error();
    EXPECT_EQ(*proxy, Value::dictionary({ { "k", 7 } }));

    // The wrapper took an object index of its own and a traits entry: two wrapped arrays, the
    // second through a traits reference, then a reference to the first wrapper (index 1).
    auto shared = Amf3Decoder::decode(hex("09 07 01 0a 07") + vrString("flex.messaging.io.ArrayCollection")
        + hex("09 03 01 04 01 0a 01 09 01 01 0a 02"));
    ASSERT_TRUE(shared) << shared.error();
    EXPECT_EQ(shared->at(0), Value::array({ 1 }));
    EXPECT_EQ(shared->at(1), Value::array());
    EXPECT_EQ(shared->at(2).identity(), shared->at(0).identity());
}

TEST(Amf3Decoder, OtherExternalizableClassesAreErrors)
{
    auto decoded = Amf3Decoder::decode(hex("0a 07") + vrString("com.example.Custom") + hex("04 01"));
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().find("com.example.Custom"), std::string::npos);
}

TEST(Amf3Decoder, ReferenceIntoAnUnfinishedObjectIsRefused)
{
    // An array holding itself, an object whose member is itself, a dictionary keyed by itself.
    for (const char* bytes : { "09 03 01 09 00", "0a 0b 01 05 'me' 0a 00 01", "11 03 00 11 00 01" }) {
        SCOPED_TRACE(bytes);
        auto decoded = Amf3Decoder::decode(hex(bytes));
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().find("cycle"), std::string::npos) << decoded.error();
    }
}

TEST(Amf3Decoder, ErrorsNameTheOffset)
{
    auto decoded = Amf3Decoder::decode(hex("09 05 01 04 01 06 00"));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), "offset 7: string reference 0 out of range (0 strings)");
}

TEST(Amf3Decoder, SequentialValuesShareTablesUntilReset)
{
    const Bytes bytes = hex("06 07 'abc' 06 00");
    AmfDecodeOptions options;
    AmfInput input(bytes, options);
    Amf3Decoder decoder(input);
    Value first, second;
    ASSERT_TRUE(decoder.readValue(first));
    ASSERT_TRUE(decoder.readValue(second));
    EXPECT_EQ(second, Value("abc"));

    AmfInput again(bytes, options);
    Amf3Decoder fresh(again);
    ASSERT_TRUE(fresh.readValue(first));
    fresh.reset();
    EXPECT_FALSE(fresh.readValue(second));
}

// A name met twice keeps its first place and its last value, whether the traits repeat a sealed
// name or a dynamic member repeats one; the object keeps its members in order either way.
TEST(Amf3Decoder, RepeatedMemberNamesKeepTheFirstPlaceAndTheLastValue)
{
    struct Case {
        const char* name;
        const char* bytes;
    };
    const Case cases[] = {
        { "sealed twice", "0a 33 01 03 'a' 03 'b' 00 04 01 04 02 04 03" },
        { "dynamic after sealed", "0a 2b 01 03 'a' 03 'b' 04 01 04 02 00 04 03 01" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = Amf3Decoder::decode(hex(c.bytes));
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_TRUE(decoded->isObject());
        EXPECT_EQ(decoded->entries().keys(), (std::vector<std::string> { "a", "b" }));
        EXPECT_EQ((*decoded)["a"], Value(3));
        EXPECT_EQ((*decoded)["b"], Value(2));
    }
}

// A container that a later key of its parent replaces is still the one a reference finds: the
// reference table does not hold what it read, the input keeps what a replacement let go of.
TEST(Amf3Decoder, AReplacedContainerIsStillTheOneAReferenceFinds)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool amf0;
        Value expected;
    };
    const Case cases[] = {
        { "an array's associative key twice", hex("09 03 03 'k' 09 01 01 00 04 05 01 09 02"), false,
            [] {
                Value v = Value::array({ Value::array() });
                v.mutableAssoc().set("k", 5);
                return v;
            }() },
        { "a dynamic member twice", hex("0a 0b 01 03 'a' 09 01 01 00 04 01 03 'b' 09 02 01"), false,
            Value::dictionary({ { "a", 1 }, { "b", Value::array() } }) },
        { "a sealed name twice", hex("09 05 01 0a 23 01 03 'a' 00 09 01 01 04 01 09 04"), false,
            Value::array({ Value::object("", { { "a", 1 } }), Value::array() }) },
        { "an AMF0 key twice around a switch",
            hex("03 00 01 'k' 11 09 01 01 00 01 'k' 00 3f f0 00 00 00 00 00 00 00 01 'r' 11 09 00 00 00 09"), true,
            Value::dictionary({ { "k", 1.0 }, { "r", Value::array() } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = c.amf0 ? Amf0Decoder::decode(c.bytes) : Amf3Decoder::decode(c.bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, c.expected) << decoded->describe();
    }

    // A caller reading into the value it read before: the array it held is the one referred to.
    const Bytes bytes = hex("09 01 01 09 03 01 09 00");
    AmfDecodeOptions options;
    AmfInput input(bytes, options);
    Amf3Decoder decoder(input);
    Value value;
    ASSERT_TRUE(decoder.readValue(value));
    ASSERT_TRUE(decoder.readValue(value)) << input.error();
    EXPECT_EQ(value, Value::array({ Value::array() }));
}

} // namespace

// A decoded tree keeps its texts and arrays after the input bytes and the decoder are gone,
// however much of it is kept: the whole tree, one row, one text (long, short, met twice).
TEST(Amf3Decoder, DecodedValuesOutliveTheirInput)
{
    const std::string sentence = "a sentence longer than a value holds in place";
    Value whole, row, text, repeated, shortText;
    {
        // [[sentence, "k"], [sentence (a reference), "k"]]
        auto bytes = std::make_unique<Bytes>(hex("09 05 01 09 05 01 06"));
        const Bytes first = vrString(sentence);
        bytes->insert(bytes->end(), first.begin(), first.end());
        const Bytes rest = hex("06 03 'k' 09 05 01 06 00 06 02");
        bytes->insert(bytes->end(), rest.begin(), rest.end());
        auto decoded = Amf3Decoder::decode(*bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        whole = *decoded;
        std::fill(bytes->begin(), bytes->end(), std::uint8_t { 0 });
        bytes.reset();
        row = whole.at(1);
        text = whole.at(0).at(0);
        repeated = whole.at(1).at(0);
        shortText = whole.at(1).at(1);
    }
    EXPECT_EQ(whole.at(0).at(0).asString(), sentence);
    whole = Value();
    EXPECT_EQ(row.size(), 2u);
    EXPECT_EQ(text.asString(), sentence);
    row = Value();
    EXPECT_EQ(repeated.asString(), sentence);
    EXPECT_EQ(shortText.asString(), "k");
}
