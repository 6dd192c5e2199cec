#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// One tier of the crystal price table (the bootstrap's "crystal_costs"): the shop item id sent
// when it is bought, its price, the currency shown beside it (2 gold, 1 silver) and the crystals
// it gives.
struct CrystalCostVO {
    static constexpr std::int32_t kGold = 2;
    static constexpr std::int32_t kSilver = 1;

    std::int32_t m_id = 0;
    std::int32_t m_cost = 0;
    std::int32_t m_currency = 0;
    std::int32_t m_quantity = 0;

    // Every key read as an integer (a number sent as text too).
    static CrystalCostVO fromValue(const Value& record);
    // The rows of the game model's crystal costs, in order; keyed entries only.
    static std::vector<CrystalCostVO> rowsOf(const Value& list);
};

} // namespace tessaly
