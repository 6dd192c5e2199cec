#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// The error record of a reply envelope ("errorVO"): code, message and what the client should do.
class ErrorVO : public Record {
public:
    static constexpr std::int32_t kSuccess = 0;
    static constexpr std::int32_t kMultipleSessions = 906;
    // The server refuses a scene start: the player lacks the scene's energy.
    static constexpr std::int32_t kNotEnoughEnergy = 412;
    // The server could not save the change (its disk is full or failing) and made none: the same
    // call may go again later.
    static constexpr std::int32_t kNotSaved = 507;
    // The client's own: a write failed after its request may have reached the server, so its
    // outcome is unknown (it is not sent again).
    static constexpr std::int32_t kUnconfirmedWrite = -2;
    // The client's own: the action asked for is registered under no such name, so nothing ran.
    static constexpr std::int32_t kUnknownAction = -3;
    static constexpr const char* kActionNotify = "notify";

    ErrorVO() = default;
    explicit ErrorVO(const KeyedDecoder& decoder);

    // The record carried by a decoded value: its ErrorVO when the decoder made one, otherwise one
    // read by key from the generic object; none for a value that is not keyed.
    static std::shared_ptr<ErrorVO> fromValue(const Value& value);

    std::int32_t errorCode = 0; // "errCode"
    std::optional<std::string> errorMessage; // "errMsg", may be null
    std::optional<std::string> errorAction; // "errAction": "notify", "ignore" or anything else
};

} // namespace tessaly
