#pragma once

#include <cstdint>

namespace tessaly {

// The player's level and experience that events carrying player stats report.
class BasePlayerStats {
public:
    BasePlayerStats() = default;
    BasePlayerStats(std::uint32_t level, std::int32_t experience);
    static BasePlayerStats getInstanceWithLevel(std::uint32_t level, std::int32_t experience);

    std::uint32_t level = 0;
    std::int32_t experience = 0;
};

} // namespace tessaly
