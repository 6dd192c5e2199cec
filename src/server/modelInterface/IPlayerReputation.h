#pragma once

#include <cstdint>

namespace tessaly {

// What the game model reads of the player model ("UserModel"): the player's reputation.
class IPlayerReputation {
public:
    virtual ~IPlayerReputation() = default;
    virtual std::int32_t reputation() const = 0;
};

} // namespace tessaly
