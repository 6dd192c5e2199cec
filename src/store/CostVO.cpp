/*
 * Converts the server's price tables into typed rows, skipping entries that are not keyed records.
 */
#include "store/CostVO.h"

#include "foundation/StringUtils.h"

namespace tessaly {

CostVO CostVO::fromValue(const Value& record)
{
    const auto read = [&](const char* key) { return static_cast<std::int32_t>(longLongValueOf(record[key])); };
    // The order must match the struct's fields: itemId, cost, currency, quantity.
    return { read("id"), read("cost"), read("currency"), read("quantity") };
}

std::vector<CostVO> CostVO::rowsOf(const Value& list)
{
    std::vector<CostVO> rows;
    if (!list.isArray())
        return rows;
    for (const Value& item : list.items())
        if (item.isKeyed())
            rows.push_back(fromValue(item));
    return rows;
}

} // namespace tessaly
