/*
 * Holds the paths the inline reads fall back to, the error texts, and the step that gives typed
 * objects their records. A fallback is reached near the end of the range or after an earlier
 * error, so it sorts out which of the two applies. Once an error is recorded, reads return false
 * without moving the position, and the first message is the one the caller gets.
 */
#include "amf/AmfInput.h"

#include "amf/KeyedDecoder.h"
#include "amf/RecordRegistry.h"

#include <bit>
#include <cstring>

namespace tessaly {

AmfInput::AmfInput(std::span<const std::uint8_t> data, const AmfDecodeOptions& options)
    : m_data(data)
    , m_options(options)
    , m_end(data.size())
{
}

// An end beyond the data is cut to its size. The position is pulled back to a smaller end because
// remaining() is an unsigned subtraction and would wrap.
void AmfInput::setEnd(std::size_t end)
{
    m_end = end <= m_data.size() ? end : m_data.size();
    if (m_position > m_end)
        m_position = m_end;
}

void AmfInput::seek(std::size_t position)
{
    m_position = position <= m_end ? position : m_end;
}

bool AmfInput::truncated(std::size_t wanted)
{
    return fail("needs " + std::to_string(wanted) + " bytes but " + std::to_string(remaining()) + " remain");
}

bool AmfInput::readU8Slow(std::uint8_t& out)
{
    if (failed())
        return false;
    if (remaining() < 1)
        return truncated(1);
    out = m_data[m_position++];
    return true;
}

bool AmfInput::peekU8(std::uint8_t& out)
{
    if (failed())
        return false;
    if (remaining() < 1)
        return truncated(1);
    out = m_data[m_position];
    return true;
}

bool AmfInput::readU16(std::uint16_t& out)
{
    if (failed())
        return false;
    if (remaining() < 2)
        return truncated(2);
    out = static_cast<std::uint16_t>(m_data[m_position] << 8 | m_data[m_position + 1]);
    m_position += 2;
    return true;
}

bool AmfInput::readU32(std::uint32_t& out)
{
    if (failed())
        return false;
    if (remaining() < 4)
        return truncated(4);
    const std::uint8_t* p = m_data.data() + m_position;
    out = std::uint32_t { p[0] } << 24 | std::uint32_t { p[1] } << 16 | std::uint32_t { p[2] } << 8 | p[3];
    m_position += 4;
    return true;
}

bool AmfInput::readU29Slow(std::uint32_t& out)
{
    // With four bytes left no single read can run out: decode them without a check each.
    if (remaining() >= 4 && !failed()) {
        const std::uint8_t* p = m_data.data() + m_position;
        std::uint32_t value = 0;
        for (int i = 0; i < 3; ++i) {
            if (!(p[i] & 0x80)) {
                // The bytes 81 00 give 1 << 7 | 0 = 128 and move the position by two.
                out = value << 7 | p[i];
                m_position += std::size_t(i) + 1;
                return true;
            }
            value = value << 7 | (p[i] & 0x7f);
        }
        // The fourth byte has no continuation flag and gives all eight bits, 7 + 7 + 7 + 8 = 29.
        // The bytes 81 80 80 00 reach here with 16384 and give 16384 << 8 = 4194304.
        out = value << 8 | p[3];
        m_position += 4;
        return true;
    }
    // Up to three bytes of seven bits with a continuation flag, then one full byte.
    std::uint32_t value = 0;
    // Fewer than four bytes may still hold a complete short number, so each read is checked and
    // only a missing byte fails.
    for (int i = 0; i < 3; ++i) {
        std::uint8_t b;
        if (!readU8(b))
            return false;
        if (!(b & 0x80)) {
            out = value << 7 | b;
            return true;
        }
        value = value << 7 | (b & 0x7f);
    }
    std::uint8_t last;
    if (!readU8(last))
        return false;
    out = value << 8 | last;
    return true;
}

bool AmfInput::bytesRunPastTheEnd(std::size_t length)
{
    if (failed())
        return false;
    return fail(
        "length " + std::to_string(length) + " runs past the end (" + std::to_string(remaining()) + " bytes remain)");
}

bool AmfInput::fail(std::string_view message)
{
    if (m_error.empty())
        m_error = "offset " + std::to_string(m_position) + ": " + std::string(message);
    m_failed = true;
    return false;
}

bool AmfInput::tooDeep()
{
    return fail("nesting deeper than " + std::to_string(m_options.limits.maxDepth) + " levels");
}

bool AmfInput::overBudget()
{
    return fail("decoded data would exceed " + std::to_string(m_options.limits.maxDecodedBytes) + " bytes");
}

void AmfInput::setKeeping(Dictionary& members, std::string_view key, Value&& value)
{
    // The earlier value moves to the kept list before its slot is overwritten, since reference
    // tables may still borrow from it. The lookup also ensures that appendAbsent() gets only new
    // keys.
    if (Value* earlier = members.find(key)) {
        keep(std::move(*earlier));
        *earlier = std::move(value);
    } else {
        members.appendAbsent(key, std::move(value));
    }
}

void AmfInput::attachRecord(Value& object) const
{
    if (!object.isObject())
        return;
    if (const RecordRegistry::Factory* factory = recordFactory(object.className()))
        attachRecord(object, *factory);
}

const RecordRegistry::Factory* AmfInput::recordFactory(std::string_view className) const
{
    const RecordRegistry* registry = m_options.registry;
    if (!registry || !parserTypeMakesRecords(m_options.parserType) || className.empty())
        return nullptr;
    return registry->find(className);
}

void AmfInput::attachRecord(Value& object, const RecordRegistry::Factory& factory)
{
    // The factory reads through a decoder over this same object, so its members must be filled in
    // before the call.
    KeyedDecoder decoder(object);
    object.setRecord(factory(decoder));
}

} // namespace tessaly
