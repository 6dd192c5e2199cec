#include "amf/AmfOutput.h"

#include <algorithm>

namespace tessaly {

namespace {

// The first room a growing output takes: most requests fit, and none wastes much of it.
constexpr std::size_t kFirstRoom = 4096;

} // namespace

AmfOutput::AmfOutput(std::vector<std::uint8_t>& bytes, const AmfEncodeOptions& options)
    : m_bytes(bytes)
    , m_options(options)
    , m_base(bytes.data())
    , m_cursor(m_base + bytes.size())
    , m_stop(m_cursor)
{
}

AmfOutput::~AmfOutput()
{
    // A vector moved away (or changed by its owner) is no longer this output's to trim.
    if (m_bytes.data() == m_base && m_bytes.size() >= size())
        m_bytes.resize(size());
}

std::vector<std::uint8_t>& AmfOutput::bytes()
{
    // Shrinking keeps the data where it is; the next write grows the vector again.
    m_bytes.resize(size());
    m_stop = m_cursor;
    return m_bytes;
}

bool AmfOutput::grow(std::size_t count)
{
    if (failed())
        return false;
    const std::size_t used = size();
    const std::size_t limit = m_options.maxOutputBytes;
    if (used > limit || count > limit - used)
        return fail("the encoded output passes the limit of " + std::to_string(limit) + " bytes");
    // Doubling keeps the copies few; the limit caps the room (it is never passed anyway).
    std::size_t want = std::max({ used + count, 2 * used, m_bytes.capacity(), kFirstRoom });
    want = std::min(want, limit);
    // Only the written bytes move when the vector reallocates.
    m_bytes.resize(used);
    m_bytes.reserve(want);
    m_bytes.resize(want);
    m_base = m_bytes.data();
    m_cursor = m_base + used;
    m_stop = m_base + want;
    return true;
}

void AmfOutput::writeU29Slowly(std::uint32_t v)
{
    std::uint8_t bytes[4];
    const std::size_t n = storeU29(bytes, v);
    writeBytes(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

bool AmfOutput::fail(std::string message)
{
    if (m_error.empty())
        m_error = std::move(message);
    m_stop = m_cursor;
    return false;
}

bool AmfOutput::tooDeep()
{
    return fail("nesting deeper than " + std::to_string(m_options.maxDepth) + " levels");
}

} // namespace tessaly
