#pragma once

#include "server/vo/BaseUserVO.h"

#include <cstdint>
#include <string>

namespace tessaly {

// A neighbour request not answered yet, received or sent, with the request's server id.
class PendingUserVO : public BaseUserVO {
public:
    static constexpr const char* kClassName = "PendingUserVO";

    PendingUserVO() = default;
    explicit PendingUserVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<PendingUserVO>& fields();

    std::string firstName;
    std::string lastName;
    std::string picSquare;
    std::int32_t requestId = 0; // "req_id"
};

} // namespace tessaly
