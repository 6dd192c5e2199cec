#include "amf/AmfOutput.h"

#include <cstring>

namespace tessaly {

AmfOutput::AmfOutput(std::vector<std::uint8_t>& bytes, const AmfEncodeOptions& options)
    : m_bytes(bytes)
    , m_options(options)
    , m_left(bytes.size() < options.maxOutputBytes ? options.maxOutputBytes - bytes.size() : 0)
{
}

bool AmfOutput::noRoom()
{
    if (failed())
        return false;
    return fail("the encoded output passes the limit of " + std::to_string(m_options.maxOutputBytes) + " bytes");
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
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(bits >> (56 - 8 * i));
    writeBytes(std::string_view(bytes, sizeof bytes));
}

void AmfOutput::writeLongU29(std::uint32_t v)
{
    char bytes[4];
    std::size_t n;
    if (v < 0x4000) {
        bytes[0] = static_cast<char>(v >> 7 | 0x80);
        bytes[1] = static_cast<char>(v & 0x7f);
        n = 2;
    } else if (v < 0x200000) {
        bytes[0] = static_cast<char>(v >> 14 | 0x80);
        bytes[1] = static_cast<char>((v >> 7 & 0x7f) | 0x80);
        bytes[2] = static_cast<char>(v & 0x7f);
        n = 3;
    } else {
        bytes[0] = static_cast<char>((v >> 22 & 0x7f) | 0x80);
        bytes[1] = static_cast<char>((v >> 15 & 0x7f) | 0x80);
        bytes[2] = static_cast<char>((v >> 8 & 0x7f) | 0x80);
        bytes[3] = static_cast<char>(v & 0xff);
        n = 4;
    }
    writeBytes(std::string_view(bytes, n));
}

bool AmfOutput::fail(std::string message)
{
    if (m_error.empty())
        m_error = std::move(message);
    m_left = 0;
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
