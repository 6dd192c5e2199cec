#pragma once

#include "amf/AmfOptions.h"
#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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

    bool readU8(std::uint8_t& out);
    bool peekU8(std::uint8_t& out);
    bool readU16(std::uint16_t& out);
    bool readU32(std::uint32_t& out);
    bool readDouble(double& out);
    bool readU29(std::uint32_t& out);
    // A view into the input; it stays valid as long as the input bytes do.
    bool readBytes(std::size_t length, std::string_view& out);

    // Records the first error, prefixed by the offset where it happened; always returns false.
    bool fail(std::string_view message);
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Nesting: enter() before reading a container's contents, leave() after.
    bool enter();
    void leave() { --m_depth; }
    // Charges the decoded-size budget.
    bool charge(std::size_t bytes);
    // What one decoded value costs besides its text.
    static constexpr std::size_t kValueCost = sizeof(Value);

    const AmfDecodeOptions& options() const { return m_options; }
    // With a registry and a parser type that asks for records, gives a typed object the record
    // of its class (the keyed initialiser runs here, once). Other objects stay generic.
    void attachRecord(Value& object) const;

private:
    bool truncated(std::size_t wanted);

    std::span<const std::uint8_t> m_data;
    const AmfDecodeOptions& m_options;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    std::size_t m_depth = 0;
    std::size_t m_charged = 0;
    std::string m_error;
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
