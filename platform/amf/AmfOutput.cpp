#include "amf/AmfOutput.h"

#include <cstring>

namespace tessaly {

AmfOutput::AmfOutput(std::vector<std::uint8_t>& bytes, const AmfEncodeOptions& options)
    : m_bytes(bytes)
    , m_options(options)
{
}

bool AmfOutput::room(std::size_t count)
{
    if (failed())
        return false;
    if (count > m_options.maxOutputBytes || m_bytes.size() > m_options.maxOutputBytes - count)
        return fail("the encoded output passes the limit of " + std::to_string(m_options.maxOutputBytes) + " bytes");
    return true;
}

void AmfOutput::writeU16(std::uint16_t v)
{
    if (!room(2))
        return;
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    m_bytes.push_back(static_cast<std::uint8_t>(v));
}

void AmfOutput::writeU32(std::uint32_t v)
{
    if (!room(4))
        return;
    for (int shift = 24; shift >= 0; shift -= 8)
        m_bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

void AmfOutput::patchU32(std::size_t at, std::uint32_t v)
{
    if (at > m_bytes.size() || m_bytes.size() - at < 4)
        return;
    for (int i = 0; i < 4; ++i)
        m_bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

void AmfOutput::writeDouble(double v)
{
    if (!room(8))
        return;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int shift = 56; shift >= 0; shift -= 8)
        m_bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void AmfOutput::writeU29(std::uint32_t v)
{
    if (v < 0x80) {
        writeU8(static_cast<std::uint8_t>(v));
    } else if (v < 0x4000) {
        writeU8(static_cast<std::uint8_t>(v >> 7 | 0x80));
        writeU8(static_cast<std::uint8_t>(v & 0x7f));
    } else if (v < 0x200000) {
        writeU8(static_cast<std::uint8_t>(v >> 14 | 0x80));
        writeU8(static_cast<std::uint8_t>((v >> 7 & 0x7f) | 0x80));
        writeU8(static_cast<std::uint8_t>(v & 0x7f));
    } else {
        writeU8(static_cast<std::uint8_t>((v >> 22 & 0x7f) | 0x80));
        writeU8(static_cast<std::uint8_t>((v >> 15 & 0x7f) | 0x80));
        writeU8(static_cast<std::uint8_t>((v >> 8 & 0x7f) | 0x80));
        writeU8(static_cast<std::uint8_t>(v & 0xff));
    }
}

bool AmfOutput::fail(std::string message)
{
    if (m_error.empty())
        m_error = std::move(message);
    return false;
}

bool AmfOutput::enter()
{
    if (m_depth >= m_options.maxDepth)
        return fail("nesting deeper than " + std::to_string(m_options.maxDepth) + " levels");
    ++m_depth;
    return true;
}

} // namespace tessaly
