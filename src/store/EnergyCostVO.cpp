/*
 * Turns the keyed entries of a list into energy offer rows; anything but an array gives none.
 */
#include "store/EnergyCostVO.h"

#include "foundation/StringUtils.h"

namespace tessaly {

EnergyCostVO EnergyCostVO::fromValue(const Value& record)
{
    const auto read = [&](const char* key) { return static_cast<std::int32_t>(longLongValueOf(record[key])); };
    // The order is that of the struct's members, so "id" lands in itemId.
    return { read("quantity"), read("cost"), read("currency"), read("id") };
}

std::vector<EnergyCostVO> EnergyCostVO::rowsOf(const Value& list)
{
    std::vector<EnergyCostVO> rows;
    if (!list.isArray())
        return rows;
    for (const Value& item : list.items())
        if (item.isKeyed())
            rows.push_back(fromValue(item));
    return rows;
}

} // namespace tessaly
