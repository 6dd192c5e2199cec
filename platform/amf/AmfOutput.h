#pragma once

#include "amf/AmfOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The byte sink the AMF encoders share: big-endian writes, the first error, the nesting depth
// (values built in code may nest without bound or refer to themselves) and the output limit. A
// write that would pass the limit fails the output, and every write after a failure is dropped, so
// the encoders check failed() once at the end.
class AmfOutput {
public:
    AmfOutput(std::vector<std::uint8_t>& bytes, const AmfEncodeOptions& options);

    std::vector<std::uint8_t>& bytes() { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

    void writeU8(std::uint8_t v)
    {
        if (room(1))
            m_bytes.push_back(v);
    }
    void writeU16(std::uint16_t v);
    void writeU32(std::uint32_t v);
    void patchU32(std::size_t at, std::uint32_t v);
    void writeDouble(double v);
    // Only values below 2^29; callers check the range.
    void writeU29(std::uint32_t v)
    {
        if (v < 0x80)
            writeU8(static_cast<std::uint8_t>(v));
        else
            writeLongU29(v);
    }
    void writeBytes(std::string_view bytes)
    {
        if (room(bytes.size()))
            m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }

    bool fail(std::string message);
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    bool enter();
    void leave() { --m_depth; }

private:
    // True when `count` more bytes may be written (and takes them from what is left).
    bool room(std::size_t count)
    {
        if (count <= m_left) {
            m_left -= count;
            return true;
        }
        return noRoom();
    }
    bool noRoom();
    void writeLongU29(std::uint32_t v);

    std::vector<std::uint8_t>& m_bytes;
    const AmfEncodeOptions& m_options;
    std::size_t m_depth = 0;
    // Bytes that may still be written: the limit less what the buffer holds, 0 once failed.
    std::size_t m_left = 0;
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
