#pragma once

#include "server/vo/BaseUserVO.h"

#include <cstdint>
#include <string>

namespace tessaly {

// A player who is not a neighbour and may be invited. Nothing beyond the base record is decoded.
class CommunityUserVO : public BaseUserVO {
public:
    static constexpr const char* kClassName = "CommunityUserVO";

    CommunityUserVO() = default;
    explicit CommunityUserVO(const KeyedDecoder& decoder);

    std::string firstName;
    std::string lastName;
    std::string picSquare;
    // 1 once the free-invite tile sent this player an invite.
    std::int32_t invitationStatus = 0;
};

} // namespace tessaly
