#pragma once

#include "amf/AmfOptions.h"
#include "amf/RecordRegistry.h"
#include "foundation/Value.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The cursor the AMF decoders share: bounds-checked big-endian reads, the first error, the
// nesting depth and the decoded-size budget. Every read checks `n <= remaining()` before it
// touches the bytes, so no length from the wire is trusted. Reads return false once an error
// is recorded; decoders pass the false upwards and the caller turns error() into a Result.
class AmfInput {
public:
    AmfInput(std::span<const std::uint8_t> data, const AmfDecodeOptions& options);

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_end - m_position; }
    std::size_t end() const { return m_end; }
    // Narrows (or restores) the readable range, for values whose length the envelope states.
    void setEnd(std::size_t end);
    void seek(std::size_t position);

    bool readU8(std::uint8_t& out)
    {
        if (m_position < m_end && !m_failed) {
            out = m_data[m_position++];
            return true;
        }
        return readU8Slow(out);
    }
    bool peekU8(std::uint8_t& out);
    bool readU16(std::uint16_t& out);
    bool readU32(std::uint32_t& out);
    bool readDouble(double& out)
    {
        if (m_failed)
            return false;
        if (remaining() < 8)
            return truncated(8);
        std::uint64_t bits;
        std::memcpy(&bits, m_data.data() + m_position, sizeof bits);
        if constexpr (std::endian::native == std::endian::little)
            bits = __builtin_bswap64(bits);
        std::memcpy(&out, &bits, sizeof out);
        m_position += 8;
        return true;
    }
    bool readU29(std::uint32_t& out)
    {
        // With four bytes left no single read can run out, so the bytes are decoded without a
        // check each; one byte (lengths, references, small integers) is the common case.
        if (m_end - m_position >= 4 && !m_failed) {
            const std::uint8_t* p = m_data.data() + m_position;
            const std::uint32_t b0 = p[0];
            if (!(b0 & 0x80)) {
                out = b0;
                m_position += 1;
                return true;
            }
            const std::uint32_t b1 = p[1];
            if (!(b1 & 0x80)) {
                out = (b0 & 0x7f) << 7 | b1;
                m_position += 2;
                return true;
            }
            const std::uint32_t b2 = p[2];
            if (!(b2 & 0x80)) {
                out = (b0 & 0x7f) << 14 | (b1 & 0x7f) << 7 | b2;
                m_position += 3;
                return true;
            }
            out = (b0 & 0x7f) << 22 | (b1 & 0x7f) << 15 | (b2 & 0x7f) << 8 | p[3];
            m_position += 4;
            return true;
        }
        return readU29Slow(out);
    }
    // A view into the input; it stays valid as long as the input bytes do.
    bool readBytes(std::size_t length, std::string_view& out)
    {
        if (length <= m_end - m_position && !m_failed) {
            out = std::string_view(reinterpret_cast<const char*>(m_data.data()) + m_position, length);
            m_position += length;
            return true;
        }
        // The view never escapes to the slow path, which only records the error: a caller's view
        // stays in registers.
        return bytesRunPastTheEnd(length);
    }

    // Records the first error, prefixed by the offset where it happened; always returns false.
    bool fail(std::string_view message);
    bool failed() const { return m_failed; }
    const std::string& error() const { return m_error; }

    // Nesting: enter() before reading a container's contents, leave() after.
    bool enter()
    {
        if (m_depth >= m_options.limits.maxDepth)
            return tooDeep();
        ++m_depth;
        return true;
    }
    void leave() { --m_depth; }
    // Charges the decoded-size budget.
    bool charge(std::size_t bytes)
    {
        const std::size_t limit = m_options.limits.maxDecodedBytes;
        if (bytes > limit - m_charged || m_charged > limit)
            return overBudget();
        m_charged += bytes;
        return true;
    }
    // How many more values the budget allows: a reader reserves no more slots than this.
    std::size_t valuesLeft() const
    {
        const std::size_t limit = m_options.limits.maxDecodedBytes;
        return m_charged < limit ? (limit - m_charged) / kValueCost : 0;
    }
    // What one decoded value costs besides its text.
    static constexpr std::size_t kValueCost = sizeof(Value);

    const AmfDecodeOptions& options() const { return m_options; }
    // With a registry and a parser type that asks for records, gives a typed object the record
    // of its class (the keyed initialiser runs here, once). Other objects stay generic.
    void attachRecord(Value& object) const;
    // The same in two steps, for a decoder that meets one class many times: the factory of a
    // class name (nullptr when objects of that class stay generic), then the record from it.
    const RecordRegistry::Factory* recordFactory(std::string_view className) const;
    static void attachRecord(Value& object, const RecordRegistry::Factory& factory);

    // Holds a decoded value that its container lets go of while the decode goes on (a key met
    // twice replaces the earlier value): the decoders' reference tables borrow what they read, so
    // whatever they have read stays alive until the input is done with.
    void keep(Value&& dropped) { m_kept.push_back(std::move(dropped)); }
    // Where the decoders make the blocks of arrays and texts: a reply's thousands of them cost a
    // few allocations (see ValueArena).
    ValueArena& arena() { return m_arena; }
    // Sets `key` of `members` as Dictionary::set does, keeping a value it replaces.
    void setKeeping(Dictionary& members, std::string_view key, Value&& value);

private:
    bool truncated(std::size_t wanted);
    bool readU8Slow(std::uint8_t& out);
    bool readU29Slow(std::uint32_t& out);
    bool bytesRunPastTheEnd(std::size_t length);
    bool overBudget();
    bool tooDeep();

    std::span<const std::uint8_t> m_data;
    const AmfDecodeOptions& m_options;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    std::size_t m_depth = 0;
    std::size_t m_charged = 0;
    std::string m_error;
    bool m_failed = false; // an error is recorded
    std::vector<Value> m_kept;
    ValueArena m_arena;
};

// Keeps enter()/leave() paired on every path out of a container reader.
class AmfDepthGuard {
public:
    explicit AmfDepthGuard(AmfInput& input)
        : m_input(input)
        , m_entered(input.enter())
    {
    }
    ~AmfDepthGuard()
    {
        if (m_entered)
            m_input.leave();
    }
    AmfDepthGuard(const AmfDepthGuard&) = delete;
    AmfDepthGuard& operator=(const AmfDepthGuard&) = delete;
    explicit operator bool() const { return m_entered; }

private:
    AmfInput& m_input;
    bool m_entered;
};

} // namespace tessaly
