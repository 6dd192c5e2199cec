#include "imaging/ByteArray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <zlib.h>

namespace tessaly {

namespace {

constexpr std::size_t kMaxContent = std::numeric_limits<std::uint32_t>::max();

// The first inflate call's room: at least this much, so a tiny input does not crawl, and at least
// kFirstChunkRatio times the input. Later calls double the output, so the zero-filled room never
// passes twice what the block inflates to.
constexpr std::size_t kMinChunk = 16 * 1024;
constexpr std::size_t kFirstChunkRatio = 8;
// A scratch buffer larger than this after a call is given back rather than kept for the next.
constexpr std::size_t kKeptScratch = std::size_t(4) << 20;

struct InflateScratch {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;

    // Room for `wanted` bytes, keeping the first `used`; false when memory runs out.
    bool ensure(std::size_t wanted, std::size_t used)
    {
        if (wanted <= size)
            return true;
        const std::size_t grown = std::max(wanted, std::min(2 * size, ByteArray::kMaxInflatedSize));
        std::unique_ptr<std::uint8_t[]> bigger(new (std::nothrow) std::uint8_t[grown]);
        if (!bigger)
            return false;
        if (used > 0)
            std::memcpy(bigger.get(), data.get(), used);
        data = std::move(bigger);
        size = grown;
        return true;
    }
    void trim()
    {
        if (size > kKeptScratch) {
            data.reset();
            size = 0;
        }
    }
};

InflateScratch& inflateScratch()
{
    thread_local InflateScratch scratch;
    return scratch;
}

} // namespace

ByteArray::ByteArray(const std::uint8_t* data, std::size_t size)
    : m_buffer(data, data + std::min(size, kMaxContent))
    , m_length(static_cast<std::uint32_t>(m_buffer.size()))
{
}

ByteArray::ByteArray(std::vector<std::uint8_t> bytes)
    : m_buffer(std::move(bytes))
{
    if (m_buffer.size() > kMaxContent)
        m_buffer.resize(kMaxContent);
    m_length = static_cast<std::uint32_t>(m_buffer.size());
}

Result<std::int8_t> ByteArray::readByte()
{
    if (!has(1))
        return Result<std::int8_t>::failure("m_position < m_length");
    return static_cast<std::int8_t>(m_buffer[m_position++]);
}

Result<std::uint8_t> ByteArray::readUnsignedByte()
{
    if (!has(1))
        return Result<std::uint8_t>::failure("m_position < m_length");
    return m_buffer[m_position++];
}

Result<bool> ByteArray::readBoolean()
{
    if (!has(1))
        return Result<bool>::failure("m_position < m_length");
    return m_buffer[m_position++] != 0;
}

Result<std::int16_t> ByteArray::readShort()
{
    auto value = readUnsignedShort();
    if (!value)
        return Result<std::int16_t>::failure(value.error());
    return static_cast<std::int16_t>(*value);
}

Result<std::uint16_t> ByteArray::readUnsignedShort()
{
    if (!has(2))
        return Result<std::uint16_t>::failure("m_position + 2 <= m_length");
    const std::uint8_t* p = m_buffer.data() + m_position;
    m_position += 2;
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

Result<std::uint32_t> ByteArray::readUnsignedInt()
{
    if (!has(4))
        return Result<std::uint32_t>::failure("m_position + 3 < m_length");
    const std::uint8_t* p = m_buffer.data() + m_position;
    m_position += 4;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

Result<std::uint32_t> ByteArray::readBytes(std::uint8_t* destination, std::uint32_t offset, std::uint32_t length)
{
    if (!has(length))
        return Result<std::uint32_t>::failure("m_position + length <= m_length");
    if (length > 0)
        std::memcpy(destination + offset, m_buffer.data() + m_position, length);
    m_position += length;
    return length;
}

Result<std::vector<std::uint8_t>> ByteArray::readBytes(std::uint32_t length)
{
    if (!has(length))
        return Result<std::vector<std::uint8_t>>::failure("m_position + length <= m_length");
    std::vector<std::uint8_t> block(m_buffer.begin() + m_position, m_buffer.begin() + m_position + length);
    m_position += length;
    return block;
}

Status ByteArray::setPosition(std::uint32_t position)
{
    if (position >= m_length)
        return Status::failure("position < m_length");
    m_position = position;
    return {};
}

int ByteArray::uncompress(std::size_t maxOutput)
{
    const std::size_t cap = std::min(maxOutput, kMaxInflatedSize);
    const std::uint32_t n = bytesAvailable();
    z_stream stream {};
    int ret = inflateInit(&stream);
    if (ret != Z_OK)
        return ret;

    const std::uint8_t* input = m_buffer.data() + m_position;
    m_position = m_length; // the whole rest is taken as input, as a readBytes of it would

    // Inflation goes to a scratch buffer of this thread that is never zero-filled and is kept
    // between calls; the block then takes one exact copy of what came out.
    InflateScratch& scratch = inflateScratch();
    struct TrimAfter {
        InflateScratch& scratch;
        ~TrimAfter() { scratch.trim(); }
    } trimAfter { scratch };
    std::size_t produced = 0;
    bool ended = false;
    if (n > 0) {
        const std::size_t chunk = std::max<std::size_t>(std::size_t(n) * kFirstChunkRatio, kMinChunk);
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = n;
        do {
            if (produced >= cap) {
                inflateEnd(&stream);
                return Z_MEM_ERROR;
            }
            const std::size_t room = std::min(std::max(chunk, produced), cap - produced);
            if (!scratch.ensure(produced + room, produced)) {
                inflateEnd(&stream);
                return Z_MEM_ERROR;
            }
            stream.next_out = scratch.data.get() + produced;
            stream.avail_out = static_cast<uInt>(room);
            ret = inflate(&stream, Z_NO_FLUSH);
            produced += room - stream.avail_out;
            switch (ret) {
            case Z_STREAM_ERROR: inflateEnd(&stream); return Z_STREAM_ERROR;
            case Z_NEED_DICT:
            case Z_DATA_ERROR: inflateEnd(&stream); return Z_DATA_ERROR;
            case Z_MEM_ERROR: inflateEnd(&stream); return Z_MEM_ERROR;
            default: break;
            }
            if (ret == Z_STREAM_END) {
                ended = true;
                break;
            }
            // A call that filled its room may have more to give; one that did not has used all input.
        } while (stream.avail_out == 0);
    }
    inflateEnd(&stream);

    m_buffer.assign(scratch.data.get(), scratch.data.get() + produced);
    m_position = 0;
    m_length = static_cast<std::uint32_t>(m_buffer.size());
    return ended ? Z_OK : Z_DATA_ERROR;
}

} // namespace tessaly
