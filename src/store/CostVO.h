#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// One row of a price table the bootstrap sends ("crystal_costs", "energy_costs"): the shop item
// id sent when it is bought, its price, the price's currency (2 gold, 1 silver) and how much it
// gives. The energy offers keep the currency but always charge gold.
struct CostVO {
    static constexpr std::int32_t kGold = 2;
    static constexpr std::int32_t kSilver = 1;

    std::int32_t itemId = 0;
    std::int32_t cost = 0;
    std::int32_t currency = 0;
    std::int32_t quantity = 0;

    // Every key read as an integer (a number sent as text too).
    static CostVO fromValue(const Value& record);
    // The rows of a price table, in order; keyed entries only.
    static std::vector<CostVO> rowsOf(const Value& list);
};

// The names the two tables' rows go by.
using CrystalCostVO = CostVO;
using EnergyCostVO = CostVO;

} // namespace tessaly
