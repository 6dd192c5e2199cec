#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// One energy offer of the bootstrap's "energy_costs": energy given, its price in gold, the
// price's currency code (kept, not consulted: the offers always charge gold) and its shop item id.
struct EnergyCostVO {
    std::int32_t quantity = 0;
    std::int32_t cost = 0;
    std::int32_t currency = 0;
    std::int32_t itemId = 0;

    // Every key read as an integer (a number sent as text too).
    static EnergyCostVO fromValue(const Value& record);
    // The rows of the game model's energy costs, in order; keyed entries only.
    static std::vector<EnergyCostVO> rowsOf(const Value& list);
};

} // namespace tessaly
