/*
 * Runs the given reader over a whole byte span with a new AmfInput and turns the first recorded
 * error into a failed Result.
 */
#include "amf/AmfDecode.h"

#include <string>

namespace tessaly {

Result<Value> decodeWholeAmfValue(
    std::span<const std::uint8_t> bytes, const AmfDecodeOptions& options, AmfValueReader read)
{
    if (bytes.size() > options.limits.maxInputBytes)
        return Result<Value>::failure("input of " + std::to_string(bytes.size()) + " bytes exceeds the limit");
    AmfInput input(bytes, options);
    Value value;
    if (!read(input, value))
        return Result<Value>::failure(input.error());
    // Going through fail() puts the offset where the value ended in front of the message.
    if (input.remaining() != 0) {
        input.fail(std::to_string(input.remaining()) + " bytes follow the value");
        return Result<Value>::failure(input.error());
    }
    return value;
}

} // namespace tessaly
