/*
 * Checks a byte block with a read cursor: first its reads, then its in-place zlib inflation. The
 * read tests pin both sides of each limit, since a refused read must leave the cursor where it
 * was. The inflation tests build streams with zlib's own compressor, damage, cut or extend some of
 * them, and compare the return code, the length, the cursor and the bytes left behind. A result of
 * 0 means the content was replaced, -3 a stream that could not be finished and -4 one larger than
 * the limit; what the block holds after -3 depends on how far inflation got.
 */
#include "imaging/ByteArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <zlib.h>

using tessaly::ByteArray;

namespace {

using Bytes = std::vector<std::uint8_t>;

// compressBound gives the worst-case size, and compress2 then overwrites size with the bytes
// really written, so the final resize drops the unused tail.
Bytes zlibCompress(const Bytes& plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    Bytes out(size);
    compress2(out.data(), &size, plain.data(), uLong(plain.size()), 9);
    out.resize(size);
    return out;
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// One read at a cursor position: what it answers, or that it is refused with the array untouched.
struct ReadCase {
    const char* name;
    Bytes bytes;
    // Zero means the cursor is left as constructed, the one start an empty block can have.
    std::uint32_t start;
    std::function<std::string(ByteArray&)> read; // the value as text, or "refused: <condition>"
    std::string expected;
    // For a refused read this equals start.
    std::uint32_t positionAfter;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

// Widening to long long gives signed and unsigned reads one path: -128 keeps its sign and
// 4294967294 stays positive. A bool comes out as 1 or 0.
template <class T> std::string show(tessaly::Result<T> r)
{
    if (!r)
        return "refused: " + r.error();
    return std::to_string(static_cast<long long>(*r));
}

class ByteArrayReads : public testing::TestWithParam<ReadCase> { };

TEST_P(ByteArrayReads, AnswerOrRefuseAtTheLimit)
{
    const ReadCase& c = GetParam();
    ByteArray bytes(c.bytes.data(), c.bytes.size());
    // setPosition(0) is refused on an empty block, so the byteOnEmpty case could not get past an
    // unconditional call.
    if (c.start > 0) {
        ASSERT_TRUE(bytes.setPosition(c.start));
    }
    EXPECT_EQ(c.read(bytes), c.expected);
    EXPECT_EQ(bytes.position(), c.positionAfter);
    EXPECT_EQ(bytes.length(), c.bytes.size());
}

// One reader per width and signedness, so that a table row can pair the same bytes with different
// readings.
auto byte = [](ByteArray& b) { return show(b.readByte()); };
auto ubyte = [](ByteArray& b) { return show(b.readUnsignedByte()); };
auto boolean = [](ByteArray& b) { return show(b.readBoolean()); };
auto i16 = [](ByteArray& b) { return show(b.readShort()); };
auto u16 = [](ByteArray& b) { return show(b.readUnsignedShort()); };
auto u32 = [](ByteArray& b) { return show(b.readUnsignedInt()); };

// Rows come in pairs around a limit: with bytes 1, 2, 3 a two-byte read at 1 gives 2 * 256 + 3 =
// 515 and ends at 3, while the same read at 2 is refused. Refusal texts are compared whole, so
// rewording a condition's message in ByteArray changes these rows too. The names become test names
// and must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Limits, ByteArrayReads,
    testing::Values(ReadCase { "byteSigned", { 0x80 }, 0, byte, "-128", 1 },
        ReadCase { "byteUnsigned", { 0x80 }, 0, ubyte, "128", 1 },
        ReadCase { "byteOnEmpty", {}, 0, ubyte, "refused: m_position < m_length", 0 },
        ReadCase { "booleanNonZero", { 0x02 }, 0, boolean, "1", 1 },
        ReadCase { "booleanZero", { 0x00 }, 0, boolean, "0", 1 },
        ReadCase { "shortFFFE", { 0xFF, 0xFE }, 0, i16, "-2", 2 },
        ReadCase { "unsignedShortFFFE", { 0xFF, 0xFE }, 0, u16, "65534", 2 },
        ReadCase { "shortWithOneByteLeft", { 1, 2, 3 }, 2, i16, "refused: m_position + 2 <= m_length", 2 },
        ReadCase { "unsignedShortWithOneByteLeft", { 1, 2, 3 }, 2, u16, "refused: m_position + 2 <= m_length", 2 },
        ReadCase { "unsignedShortWithTwoLeftEndsAtLength", { 1, 2, 3 }, 1, u16, "515", 3 },
        ReadCase { "unsignedInt256", { 0, 0, 1, 0 }, 0, u32, "256", 4 },
        ReadCase { "unsignedIntTop", { 0xFF, 0xFF, 0xFF, 0xFE }, 0, u32, "4294967294", 4 },
        ReadCase { "unsignedIntWithThreeLeft", { 9, 1, 2, 3 }, 1, u32, "refused: m_position + 3 < m_length", 1 },
        ReadCase { "byteAfterLastByte", { 7, 8 }, 1, ubyte, "8", 2 }),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The reads take 4 + 2 + 1 = 7 bytes, the whole block, so the last readByte has nothing left.
// 0x9ABC has its top bit set and must come back negative, as -25924.
TEST(ByteArray, ReadsAreBigEndianAndAdvanceInOrder)
{
    const Bytes data = { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x01 };
    ByteArray bytes(data.data(), data.size());
    EXPECT_EQ(*bytes.readUnsignedInt(), 0x12345678u);
    EXPECT_EQ(*bytes.readShort(), std::int16_t(0x9ABC));
    EXPECT_TRUE(*bytes.readBoolean());
    EXPECT_FALSE(bytes.readByte());
}

// The second argument is an offset into the destination, not the source: from cursor 1, three
// bytes land in out[2] to out[4]. At cursor 4 of 6 a read of three is refused whole rather than
// cut to two.
TEST(ByteArray, ReadBytesCopiesToOffsetAndRefusesPastTheEnd)
{
    const Bytes data = text("abcdef");
    ByteArray bytes(data.data(), data.size());
    std::uint8_t out[8] = {};
    ASSERT_TRUE(bytes.setPosition(1));
    auto n = bytes.readBytes(out, 2, 3);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 2), 3), "bcd");
    EXPECT_EQ(bytes.position(), 4u);

    auto tooMany = bytes.readBytes(out, 0, 3);
    EXPECT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error(), "m_position + length <= m_length");
    EXPECT_EQ(bytes.position(), 4u);
    EXPECT_TRUE(bytes.readBytes(out, 0, 2));
    EXPECT_EQ(bytes.position(), 6u);
    EXPECT_TRUE(bytes.readBytes(out, 0, 0)) << "nothing left and nothing asked";
}

// A length near 2^32 would wrap `m_position + length` round to a small number and pass a test
// written that way; every length here must be refused without touching memory.
TEST(ByteArray, HugeLengthsCannotWrapTheBoundsTest)
{
    const Bytes data = text("0123456789");
    for (std::uint32_t start : { 0u, 1u, 5u, 9u }) {
        // The second length wraps to exactly 0 from start 9, as 9 + 0xFFFFFFF7 is 2^32. The third
        // does not wrap: it ends at 11, one byte past the ten there are.
        std::vector<std::uint32_t> lengths = { 0xFFFFFFFFu, 0xFFFFFFF7u, 11u - start };
        if (start > 1) {
            lengths.push_back(0u - start + 1); // start + length wraps round to 1
            lengths.push_back(0u - start + start - 1); // ... and to start - 1
        }
        for (std::uint32_t length : lengths) {
            // A new block for each length keeps one result from moving the cursor of the next.
            ByteArray bytes(data.data(), data.size());
            if (start > 0) {
                ASSERT_TRUE(bytes.setPosition(start));
            }
            std::uint8_t sink[16];
            EXPECT_FALSE(bytes.readBytes(sink, 0, length)) << start << " + " << length;
            EXPECT_FALSE(bytes.readBytes(length)) << start << " + " << length;
            EXPECT_EQ(bytes.position(), start);
        }
    }
}

// The cursor can reach the end by reading but not by setPosition, which wants a position below the
// length: 2 is accepted in three bytes, 3 is not. A refusal keeps the earlier position.
TEST(ByteArray, SetPositionMustStayInsideTheContent)
{
    const Bytes data = text("abc");
    ByteArray bytes(data.data(), data.size());
    EXPECT_TRUE(bytes.setPosition(2));
    auto past = bytes.setPosition(3);
    EXPECT_FALSE(past);
    EXPECT_EQ(past.error(), "position < m_length");
    EXPECT_FALSE(bytes.setPosition(0xFFFFFFFFu));
    EXPECT_EQ(bytes.position(), 2u);

    ByteArray empty;
    EXPECT_FALSE(empty.setPosition(0)) << "rewinding an empty block is how callers reject it";
}

// Changing the source after construction must not show through, so callers may free or reuse their
// buffer.
TEST(ByteArray, IsACopyOfTheGivenBlock)
{
    Bytes data = text("xyz");
    ByteArray bytes(data.data(), data.size());
    data[0] = 'Q';
    EXPECT_EQ(*bytes.readUnsignedByte(), 'x');
}

// Inflation starts at the cursor, not at the front. The three header bytes are skipped by
// setPosition and are gone afterwards, as the content becomes the 5007 plain bytes alone.
TEST(ByteArrayUncompress, InflatesTheRestAndRewinds)
{
    const Bytes plain = text(std::string(5000, 'a') + "the end");
    Bytes data = text("HDR");
    const Bytes packed = zlibCompress(plain);
    data.insert(data.end(), packed.begin(), packed.end());
    ByteArray bytes(data.data(), data.size());
    ASSERT_TRUE(bytes.setPosition(3));
    EXPECT_EQ(bytes.uncompress(), 0);
    EXPECT_EQ(bytes.position(), 0u);
    ASSERT_EQ(bytes.length(), plain.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), plain.data(), plain.size()));
}

// The stream is asserted to be under a hundredth of its output, so a buffer sized as a small
// multiple of the input cannot hold it. The last byte is checked to show that the tail was
// written.
TEST(ByteArrayUncompress, ExpandsFarBeyondThreeTimesItsInput)
{
    const Bytes plain(3 << 20, 0x5A);
    const Bytes packed = zlibCompress(plain);
    ASSERT_LT(packed.size() * 100, plain.size());
    ByteArray bytes(packed.data(), packed.size());
    EXPECT_EQ(bytes.uncompress(), 0);
    ASSERT_EQ(bytes.length(), plain.size());
    EXPECT_EQ(bytes.data()[plain.size() - 1], 0x5A);
}

// A caller's own limit: a stream of exactly the limit inflates, one byte more is refused.
TEST(ByteArrayUncompress, HoldsToTheCallersLimit)
{
    const Bytes plain(1 << 20, 0x5A);
    const Bytes packed = zlibCompress(plain);
    // With 1048576 plain bytes, a limit of 1048576 gives 0 and 1048575 gives -4. After the refusal
    // the block still has its packed length.
    for (const auto& [limit, result] : { std::pair { plain.size(), 0 }, std::pair { plain.size() - 1, -4 } }) {
        ByteArray bytes(packed.data(), packed.size());
        EXPECT_EQ(bytes.uncompress(limit), result) << limit;
        EXPECT_EQ(bytes.length(), result == 0 ? plain.size() : packed.size()) << limit;
    }
}

// Inflation ends where the zlib stream says it does, so trailing bytes are neither an error nor
// part of the content.
TEST(ByteArrayUncompress, BytesAfterTheStreamAreIgnored)
{
    Bytes data = zlibCompress(text("payload"));
    data.push_back(0xEE);
    data.push_back(0xFF);
    ByteArray bytes(data.data(), data.size());
    EXPECT_EQ(bytes.uncompress(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.length()), "payload");
}

TEST(ByteArrayUncompress, CursorAtTheEndGivesEmptyContentAndMinusThree)
{
    const Bytes data = text("abc");
    ByteArray bytes(data.data(), data.size());
    // Reading is the way to the end here, since setPosition(3) would be refused for three bytes.
    ASSERT_TRUE(bytes.readBytes(3));
    EXPECT_EQ(bytes.uncompress(), -3);
    EXPECT_EQ(bytes.length(), 0u);
    EXPECT_EQ(bytes.position(), 0u);
    EXPECT_FALSE(bytes.setPosition(0));
}

// The code is -3, as for a corrupt stream, but here output was produced before the input ran out.
// That part replaces the content and the cursor rewinds, so a caller that ignores the code sees a
// shortened block.
TEST(ByteArrayUncompress, StreamThatDoesNotEndKeepsWhatWasProduced)
{
    Bytes plain;
    for (int i = 0; i < 20000; ++i)
        plain.push_back(std::uint8_t(i * 7 + i / 13));
    Bytes packed = zlibCompress(plain);
    packed.resize(packed.size() / 2);
    ByteArray bytes(packed.data(), packed.size());
    EXPECT_EQ(bytes.uncompress(), -3);
    EXPECT_EQ(bytes.position(), 0u);
    ASSERT_GT(bytes.length(), 0u);
    ASSERT_LT(bytes.length(), plain.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), plain.data(), bytes.length())) << "the output is a prefix of the data";
}

// These streams fail before any output exists, so the packed bytes stay and the cursor is left at
// the end instead of rewinding.
TEST(ByteArrayUncompress, CorruptOrDictionaryStreamsKeepTheContent)
{
    Bytes corrupt = zlibCompress(text(std::string(300, 'q')));
    // 0x78 0x9C is a valid zlib header (0x789C is 31 * 996), so inflation gets past it and fails
    // on the block itself. The low three bits of 0xFF mark a final block of the reserved type 3.
    corrupt[0] = 0x78;
    corrupt[1] = 0x9C;
    corrupt[2] = 0xFF; // an invalid block type
    corrupt[3] = 0xFF;

    Bytes withDictionary(64);
    {
        z_stream s {};
        deflateInit(&s, 9);
        const Bytes dict = text("dictionary");
        // The dictionary has to be set before the first deflate call; the header then announces
        // it, and inflate stops to ask for it before giving any output.
        deflateSetDictionary(&s, dict.data(), uInt(dict.size()));
        Bytes plain = text("dictionary dictionary");
        s.next_in = plain.data();
        s.avail_in = uInt(plain.size());
        s.next_out = withDictionary.data();
        s.avail_out = uInt(withDictionary.size());
        deflate(&s, Z_FINISH);
        // avail_out is what remained of the 64 bytes, so this leaves just the stream.
        withDictionary.resize(withDictionary.size() - s.avail_out);
        deflateEnd(&s);
    }
    for (const Bytes& data : { corrupt, withDictionary, text("plain text, not zlib") }) {
        ByteArray bytes(data.data(), data.size());
        EXPECT_EQ(bytes.uncompress(), -3);
        EXPECT_EQ(bytes.length(), data.size());
        EXPECT_EQ(bytes.position(), bytes.length()) << "the cursor stays at the end";
        EXPECT_EQ(0, std::memcmp(bytes.data(), data.data(), data.size()));
    }
}

// A small hostile stream must not be able to claim unbounded memory.
TEST(ByteArrayUncompress, RefusesToGrowPastTheInflationCap)
{
    Bytes packed(1 << 20);
    z_stream s {};
    deflateInit(&s, 9);
    Bytes zeros(1 << 20, 0);
    std::size_t fed = 0;
    // 4096 bytes past the cap, so the stream is valid and only its size can make it fail.
    const std::size_t total = ByteArray::kMaxInflatedSize + 4096;
    s.next_out = packed.data();
    s.avail_out = uInt(packed.size());
    // Zeros are fed a mebibyte at a time to avoid holding the whole plain text. The output space
    // is set once and not renewed, so the packed stream must fit its 1 MiB; raising the cap may
    // call for a larger buffer. Z_FINISH goes with the last piece only.
    while (fed < total) {
        const std::size_t n = std::min(zeros.size(), total - fed);
        s.next_in = zeros.data();
        s.avail_in = uInt(n);
        fed += n;
        deflate(&s, fed == total ? Z_FINISH : Z_NO_FLUSH);
    }
    packed.resize(packed.size() - s.avail_out);
    deflateEnd(&s);

    ByteArray bytes(packed.data(), packed.size());
    EXPECT_EQ(bytes.uncompress(), -4);
    EXPECT_EQ(bytes.length(), packed.size());
}

} // namespace

// Blocks inflated one after another on a thread share a scratch buffer: each keeps exactly its own
// content, whether a larger or smaller one came before it and whether one before it failed.
TEST(ByteArrayUncompress, BlocksInflatedInTurnKeepTheirOwnContent)
{
    // The seed shifts the sequence, so bytes left from another block show as a mismatch: the first
    // byte is 7 >> 3 = 0 for seed 1 and 35 >> 3 = 4 for seed 5.
    auto pattern = [](std::size_t size, int seed) {
        Bytes plain(size);
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = std::uint8_t((i * 31 + std::size_t(seed) * 7) >> 3);
        return plain;
    };
    // Large, small, middling, large, then a single byte, so the scratch buffer is met both larger
    // and smaller than needed.
    const std::size_t sizes[] = { 6 << 20, 100, 70000, 5 << 20, 1 };
    std::vector<ByteArray> blocks;
    std::vector<Bytes> plains;
    int seed = 0;
    for (std::size_t size : sizes) {
        plains.push_back(pattern(size, ++seed));
        const Bytes packed = zlibCompress(plains.back());
        blocks.emplace_back(packed.data(), packed.size());
        ASSERT_EQ(blocks.back().uncompress(), 0) << size;
        // A corrupt stream between them changes nothing already inflated.
        Bytes corrupt = packed;
        // Which code comes back depends on what the flipped byte meant, so the test asks only for
        // a failure.
        corrupt[corrupt.size() / 2] ^= 0xFF;
        ByteArray broken(corrupt.data(), corrupt.size());
        EXPECT_NE(broken.uncompress(), 0) << size;
    }
    // Compared only after every inflation, so that a block still tied to the shared buffer would
    // show a later one's bytes.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_EQ(blocks[i].length(), plains[i].size()) << i;
        EXPECT_EQ(0, std::memcmp(blocks[i].data(), plains[i].data(), plains[i].size())) << i;
    }
}
