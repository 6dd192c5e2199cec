#pragma once

#include "AmfJson.h"
#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace tessaly::fuzz {

// A reply in the JSON form of AMF values, as the local server's fixtures hold it; none when the
// bytes are no JSON or hold no AMF value (the fuzzers feed the game's readers, not the parser).
inline std::optional<Value> jsonReply(const std::uint8_t* data, std::size_t size)
{
    const auto json = AmfJson::Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    auto reply = AmfJson::toValue(json);
    if (!reply)
        return std::nullopt;
    return std::move(*reply);
}

} // namespace tessaly::fuzz
