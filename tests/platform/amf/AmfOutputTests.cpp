// The byte sink under the encoders: writes land through a cursor into room taken ahead, so the
// limit, the failure rule and the trimmed vector are checked here write by write.

#include "AmfBytes.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"
#include "amf/AmfOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tessaly;
using namespace tessaly::test;

namespace {

struct Write {
    // What the call adds, as the writes it stands for: a marked number is the marker, then the
    // number, each landing or failing on its own.
    std::vector<const char*> parts;
    std::function<void(AmfOutput&)> run;
};

// A call of every kind and width, the multi-byte ones where a fast path could store more than
// it takes.
const std::vector<Write>& writes()
{
    static const std::vector<Write> list = {
        { { "bf ff ff ff" }, [](AmfOutput& o) { o.writeU29(0x0fffffff); } },
        { { "2a" }, [](AmfOutput& o) { o.writeU8(0x2a); } },
        { { "05", "3f f8 00 00 00 00 00 00" }, [](AmfOutput& o) { o.writeMarkedDouble(0x05, 1.5); } },
        { { "'hello'" }, [](AmfOutput& o) { o.writeBytes("hello"); } },
        { { "04", "81 00" }, [](AmfOutput& o) { o.writeMarkedU29(0x04, 128); } },
        { { "04", "81 80 00" }, [](AmfOutput& o) { o.writeMarkedU29(0x04, 0x4000); } },
        { { "04", "7f" }, [](AmfOutput& o) { o.writeMarkedU29(0x04, 0x7f); } },
        { { "12 34" }, [](AmfOutput& o) { o.writeU16(0x1234); } },
        { { "de ad be ef" }, [](AmfOutput& o) { o.writeU32(0xdeadbeef); } },
        { { "c0 00 00 00 00 00 00 00" }, [](AmfOutput& o) { o.writeDouble(-2.0); } },
        { { "ff 7f" }, [](AmfOutput& o) { o.writeU29(0x3fff); } },
        { { "04", "80 c0 80 00" }, [](AmfOutput& o) { o.writeMarkedU29(0x04, 1 << 21); } },
        { { "00" }, [](AmfOutput& o) { o.writeU29(0); } },
    };
    return list;
}

} // namespace

// At every limit from nothing to the whole sequence (after a prefix already in the vector or
// not): the writes that fit land whole, the first that does not fails the output, and no later
// write lands even where it would fit.
TEST(AmfOutput, EveryLimitKeepsWholeWritesAndDropsAllAfterTheFirstFailure)
{
    Bytes all;
    for (const auto& w : writes())
        for (const char* part : w.parts) {
            const Bytes b = hex(part);
            all.insert(all.end(), b.begin(), b.end());
        }
    for (const Bytes& prefix : { Bytes {}, hex("aa bb cc") }) {
        for (std::size_t limit = 0; limit <= prefix.size() + all.size(); ++limit) {
            SCOPED_TRACE("prefix " + std::to_string(prefix.size()) + ", limit " + std::to_string(limit));
            Bytes expected = prefix;
            bool overflowed = expected.size() > limit;
            for (const auto& w : writes())
                for (const char* part : w.parts) {
                    const Bytes b = hex(part);
                    if (overflowed || expected.size() + b.size() > limit) {
                        overflowed = true;
                        continue;
                    }
                    expected.insert(expected.end(), b.begin(), b.end());
                }

            std::vector<std::uint8_t> bytes = prefix;
            AmfEncodeOptions options;
            options.maxOutputBytes = limit;
            AmfOutput out(bytes, options);
            for (const auto& w : writes())
                w.run(out);
            EXPECT_EQ(out.failed(), overflowed);
            if (overflowed) {
                EXPECT_EQ(out.error(), "the encoded output passes the limit of " + std::to_string(limit) + " bytes");
            }
            EXPECT_EQ(out.size(), expected.size());
            EXPECT_EQ(toHex(out.bytes()), toHex(expected));
        }
    }
}

// The vector read through bytes() holds what was written; writing on after it continues in place,
// a patch reaches the last four bytes and no further, and the output trims the vector it leaves.
TEST(AmfOutput, TrimmedVectorAcceptsMoreWritesAndPatches)
{
    std::vector<std::uint8_t> bytes;
    {
        AmfEncodeOptions options;
        AmfOutput out(bytes, options);
        out.writeU32(0);
        EXPECT_EQ(toHex(out.bytes()), "00 00 00 00");
        out.writeBytes(std::string(5000, 'x'));
        out.writeU16(0xabcd);
        EXPECT_EQ(out.size(), 5006u);
        out.patchU32(0, 0x01020304);
        out.patchU32(5002, 0x05060708); // the last four bytes
        out.patchU32(5003, 0xffffffff); // would pass the end: ignored
        ASSERT_EQ(out.bytes().size(), 5006u);
        EXPECT_EQ(toHex(Bytes(bytes.begin(), bytes.begin() + 4)), "01 02 03 04");
        EXPECT_EQ(toHex(Bytes(bytes.end() - 4, bytes.end())), "05 06 07 08");
        out.writeU8(0x09);
    }
    ASSERT_EQ(bytes.size(), 5007u);
    EXPECT_EQ(bytes.back(), 0x09);
}

// Encoders one after another on a thread, and one inside another's life: nothing one entered may
// be found by another, whatever size its tables grew to.
TEST(AmfOutput, EncodersOnOneThreadShareNoEntries)
{
    std::vector<Value> texts, containers;
    for (int i = 0; i < 500; ++i) {
        texts.emplace_back("text number " + std::to_string(i));
        containers.push_back(Value::array({ i }));
    }
    const Value shared = Value::array({ "text number 7" });
    const Value large = Value::array({ Value::array(texts), Value::array(containers), shared });
    const Value small = Value::array({ "text number 7", shared, "text number 7", shared });
    const Bytes smallBytes = hex("09 09 01 06 1b 'text number 7' 09 03 01 06 00 06 00 09 02");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto first = Amf3Encoder::encode(large);
        ASSERT_TRUE(first);
        auto back = Amf3Decoder::decode(*first);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, large);
        auto second = Amf3Encoder::encode(small);
        ASSERT_TRUE(second);
        EXPECT_EQ(toHex(*second), toHex(smallBytes));
    }
    // One encoder alive while another comes and goes.
    std::vector<std::uint8_t> bytes;
    AmfEncodeOptions options;
    AmfOutput out(bytes, options);
    Amf3Encoder outer(out);
    ASSERT_TRUE(outer.writeValue(small));
    EXPECT_EQ(toHex(*Amf3Encoder::encode(small)), toHex(smallBytes));
    ASSERT_TRUE(outer.writeValue(Value("text number 7")));
    out.bytes();
    EXPECT_EQ(toHex(Bytes(bytes.end() - 2, bytes.end())), "06 00");
}

// A small output after a large one on the same thread holds little room.
TEST(AmfOutput, SmallOutputAfterALargeOneKeepsLittleRoom)
{
    const Value large(std::string(300'000, 'x'));
    ASSERT_EQ(Amf3Encoder::encode(large)->size(), 300'004u);
    auto small = Amf3Encoder::encode(Value("small"));
    ASSERT_TRUE(small);
    EXPECT_EQ(toHex(*small), "06 0b 73 6d 61 6c 6c");
    EXPECT_LE(small->capacity(), 8192u);
}
