#pragma once

#include "amf/AmfInput.h"
#include "amf/AmfOptions.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <span>

namespace tessaly {

// Reads one value off the input with a fresh decoder of one format; false leaves the error in it.
using AmfValueReader = bool (*)(AmfInput& input, Value& out);

// One whole value from the bytes, read by `read`: refused over the input limit, and when anything
// follows the value. The decoders' decode() is this with their own reader.
Result<Value> decodeWholeAmfValue(
    std::span<const std::uint8_t> bytes, const AmfDecodeOptions& options, AmfValueReader read);

} // namespace tessaly
