#pragma once

#include "server/vo/BaseUserVO.h"

namespace tessaly {

// A garden on the bootstrap's leaderboards: its owner as a game user, ranked by the likes the
// garden received. Nothing beyond the base record is decoded.
class UserLikedGardensVO : public BaseUserVO {
public:
    static constexpr const char* kClassName = "UserLikedGardensVO";

    UserLikedGardensVO() = default;
    explicit UserLikedGardensVO(const KeyedDecoder& decoder);
};

} // namespace tessaly
