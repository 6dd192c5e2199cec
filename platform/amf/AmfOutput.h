#pragma once

#include "amf/AmfOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The byte sink the AMF encoders share: big-endian writes, the first error, the nesting depth
// (values built in code may nest without bound or refer to themselves) and the output limit. A
// write that would pass the limit fails the output, and every write after a failure is dropped, so
// the encoders check failed() once at the end.
//
// Writes go through a cursor into room the vector already holds, so a byte costs a store rather
// than a push_back; the vector runs ahead of what was written until bytes() trims it (as does the
// destructor, for a vector still in place). Read the vector through bytes() while writing.
class AmfOutput {
public:
    AmfOutput(std::vector<std::uint8_t>& bytes, const AmfEncodeOptions& options);
    ~AmfOutput();
    AmfOutput(const AmfOutput&) = delete;
    AmfOutput& operator=(const AmfOutput&) = delete;

    // The vector, trimmed to the bytes written so far.
    std::vector<std::uint8_t>& bytes();
    std::size_t size() const { return static_cast<std::size_t>(m_cursor - m_base); }

    void writeU8(std::uint8_t v)
    {
        if (room(1))
            *m_cursor++ = v;
    }
    void writeU16(std::uint16_t v)
    {
        if (!room(2))
            return;
        m_cursor[0] = static_cast<std::uint8_t>(v >> 8);
        m_cursor[1] = static_cast<std::uint8_t>(v);
        m_cursor += 2;
    }
    void writeU32(std::uint32_t v)
    {
        if (!room(4))
            return;
        storeU32(m_cursor, v);
        m_cursor += 4;
    }
    void patchU32(std::size_t at, std::uint32_t v)
    {
        if (at <= size() && size() - at >= 4)
            storeU32(m_base + at, v);
    }
    void writeDouble(double v)
    {
        if (!room(8))
            return;
        storeDouble(m_cursor, v);
        m_cursor += 8;
    }
    // Only values below 2^29; callers check the range.
    void writeU29(std::uint32_t v)
    {
        if (spare() >= 4)
            m_cursor += storeU29(m_cursor, v);
        else
            writeU29Slowly(v);
    }
    // A marker byte and what follows it, with one check of the room in the common case.
    void writeMarkedU29(std::uint8_t marker, std::uint32_t v)
    {
        if (spare() >= 5) {
            std::uint8_t* at = m_cursor;
            at[0] = marker;
            m_cursor = at + 1 + storeU29(at + 1, v);
        } else {
            writeU8(marker);
            writeU29Slowly(v);
        }
    }
    void writeMarkedDouble(std::uint8_t marker, double v)
    {
        if (spare() >= 9) {
            std::uint8_t* at = m_cursor;
            at[0] = marker;
            storeDouble(at + 1, v);
            m_cursor = at + 9;
        } else {
            writeU8(marker);
            writeDouble(v);
        }
    }
    void writeBytes(std::string_view bytes)
    {
        // An empty view may have no data to copy from.
        if (!bytes.empty() && room(bytes.size())) {
            std::memcpy(m_cursor, bytes.data(), bytes.size());
            m_cursor += bytes.size();
        }
    }

    bool fail(std::string message);
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    bool enter()
    {
        if (m_depth >= m_options.maxDepth)
            return tooDeep();
        ++m_depth;
        return true;
    }
    void leave() { --m_depth; }

private:
    // Bytes that may be written at the cursor without asking for room.
    std::size_t spare() const { return static_cast<std::size_t>(m_stop - m_cursor); }
    // True when `count` more bytes may be written at the cursor.
    bool room(std::size_t count)
    {
        if (count <= spare())
            return true;
        return grow(count);
    }
    // Makes room past the vector's end within the limit, or fails the output.
    bool grow(std::size_t count);
    bool tooDeep();
    // Near the end of the room: takes only the bytes the value needs.
    void writeU29Slowly(std::uint32_t v);

    static void storeU32(std::uint8_t* at, std::uint32_t v)
    {
        at[0] = static_cast<std::uint8_t>(v >> 24);
        at[1] = static_cast<std::uint8_t>(v >> 16);
        at[2] = static_cast<std::uint8_t>(v >> 8);
        at[3] = static_cast<std::uint8_t>(v);
    }
    static void storeDouble(std::uint8_t* at, double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        storeU32(at, static_cast<std::uint32_t>(bits >> 32));
        storeU32(at + 4, static_cast<std::uint32_t>(bits));
    }
    // Stores the U29 form of v in four bytes at `at` and returns how many of them it takes (the
    // rest are written over later or trimmed). Without branches: the sizes of numbers in a reply
    // follow no pattern a predictor could learn.
    static std::size_t storeU29(std::uint8_t* at, std::uint32_t v)
    {
        const std::size_t n = 1 + (v >= 0x80) + (v >= 0x4000) + (v >= 0x200000);
        // The three-byte form in the order it is written; the shorter forms are its tail.
        const std::uint32_t three = (((v >> 14) & 0x7f) | 0x80) << 16 | (((v >> 7) & 0x7f) | 0x80) << 8 | (v & 0x7f);
        const std::uint32_t four = (((v >> 22) & 0x7f) | 0x80) << 24 | (((v >> 15) & 0x7f) | 0x80) << 16
            | (((v >> 8) & 0x7f) | 0x80) << 8 | (v & 0xff);
        const std::uint32_t word = n == 4 ? four : three << (8 * (4 - n));
        storeU32(at, word);
        return n;
    }

    std::vector<std::uint8_t>& m_bytes;
    const AmfEncodeOptions& m_options;
    std::size_t m_depth = 0;
    // The vector's data, the next byte to write and the end of the room writes may take without
    // asking: the vector's end, within the limit; the cursor itself once failed, so every later
    // write asks and is dropped.
    std::uint8_t* m_base;
    std::uint8_t* m_cursor;
    std::uint8_t* m_stop;
    std::string m_error;
};

class AmfOutputDepthGuard {
public:
    explicit AmfOutputDepthGuard(AmfOutput& output)
        : m_output(output)
        , m_entered(output.enter())
    {
    }
    ~AmfOutputDepthGuard()
    {
        if (m_entered)
            m_output.leave();
    }
    AmfOutputDepthGuard(const AmfOutputDepthGuard&) = delete;
    AmfOutputDepthGuard& operator=(const AmfOutputDepthGuard&) = delete;
    explicit operator bool() const { return m_entered; }

private:
    AmfOutput& m_output;
    bool m_entered;
};

} // namespace tessaly
