#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>

namespace tessaly {

class KeyedDecoder;

// The reply of "shop.buyItems" and "shop.sellItem": the player's totals after the call. A total
// the server did not send as a number is nil, and the player model leaves that value alone.
class ShopVO : public Record {
public:
    ShopVO() = default;
    explicit ShopVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<ShopVO>& fields();

    std::optional<std::int32_t> xp, ingame_cash, real_cash, max_energy, energy, reputation;
    std::optional<std::int32_t> thermometer, goggles, flash;
    Value m_unlockItems; // "unlocked_items": array of UserUnlockedItemsVO; null when null or absent
};

} // namespace tessaly
