#pragma once

#include "foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly {

// A cursor over an owned copy of a byte block, with big-endian reads and in-place zlib inflation.
// Building art arrives from a content server, so every read is bounded by the content length and a
// read that would pass it fails with the condition it broke instead of touching memory.
class ByteArray {
public:
    // Inflation never grows the content past this, so a small hostile stream cannot exhaust memory.
    static constexpr std::size_t kMaxInflatedSize = std::size_t(256) << 20;
    // What uncompress answers for a stream that passes its limit (zlib's Z_MEM_ERROR).
    static constexpr int kInflatedPastLimit = -4;

    ByteArray() = default;
    ByteArray(const std::uint8_t* data, std::size_t size);
    explicit ByteArray(std::vector<std::uint8_t> bytes);

    Result<std::int8_t> readByte();
    Result<std::uint8_t> readUnsignedByte();
    Result<bool> readBoolean();
    Result<std::int16_t> readShort();
    Result<std::uint16_t> readUnsignedShort();
    Result<std::uint32_t> readUnsignedInt();

    // Copies `length` bytes to destination + offset and answers length.
    Result<std::uint32_t> readBytes(std::uint8_t* destination, std::uint32_t offset, std::uint32_t length);
    // The next `length` bytes as a block of their own; nothing is allocated unless they are all there.
    Result<std::vector<std::uint8_t>> readBytes(std::uint32_t length);

    Status setPosition(std::uint32_t position);

    // Inflates the rest of the content (a zlib stream) and makes the result the content, cursor at 0.
    // 0 when the stream ended; -3 for a stream that does not end (the bytes produced are kept) or is
    // corrupt (the content is kept, cursor at its end); -4 when out of memory or past `maxOutput`
    // (never more than kMaxInflatedSize), so a caller can give one budget to several streams.
    int uncompress(std::size_t maxOutput = kMaxInflatedSize);

    std::uint32_t position() const { return m_position; }
    std::uint32_t length() const { return m_length; }
    std::uint32_t bytesAvailable() const { return m_length - m_position; }
    const std::uint8_t* data() const { return m_buffer.data(); }

private:
    // Every bounds test compares against what is left, so no sum can wrap around.
    bool has(std::uint32_t count) const { return count <= m_length - m_position; }

    std::vector<std::uint8_t> m_buffer;
    std::uint32_t m_position = 0;
    std::uint32_t m_length = 0;
};

} // namespace tessaly
