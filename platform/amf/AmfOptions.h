#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaly {

class RecordRegistry;

// Parser types a remoting call hands to the reply decoder.
// Typed objects whose class name is registered become records (any value other than
// kParserTypeGeneric, 0 included, behaves like this one).
inline constexpr std::int32_t kParserTypeRecords = 200001;
// Every object stays a generic keyed object; the caller converts it itself.
inline constexpr std::int32_t kParserTypeGeneric = 200002;

inline bool parserTypeMakesRecords(std::int32_t parserType)
{
    return parserType != kParserTypeGeneric;
}

// Bounds that keep hostile input from exhausting the stack or memory.
struct AmfLimits {
    // Containers nested deeper than this end the decode (and the encode) with an error.
    std::size_t maxDepth = 256;
    // Larger inputs are refused outright.
    std::size_t maxInputBytes = std::size_t { 64 } << 20;
    // Approximate memory the decoded tree may take. References are cheap on the wire but a string
    // reference copies its text, so this bounds the amplification a small input can cause.
    std::size_t maxDecodedBytes = std::size_t { 256 } << 20;
};

struct AmfDecodeOptions {
    std::int32_t parserType = kParserTypeGeneric;
    // Records are made only when a registry is given (and the parser type asks for them).
    const RecordRegistry* registry = nullptr;
    AmfLimits limits;
};

struct AmfEncodeOptions {
    std::size_t maxDepth = AmfLimits {}.maxDepth;
    // Output past this ends the encode with an error: a value whose containers are shared many
    // times over may otherwise write far more than it holds. The decoders' bound on decoded size.
    std::size_t maxOutputBytes = AmfLimits {}.maxDecodedBytes;
};

} // namespace tessaly
