#pragma once

#include "server/vo/BaseUserVO.h"

namespace tessaly {

// The current player as several social replies return it: the base record and the player's
// counters as texts (the player model reads them as integers).
class SimpleUserVO : public BaseUserVO {
public:
    static constexpr const char* kClassName = "SimpleUserVO";

    SimpleUserVO() = default;
    explicit SimpleUserVO(const KeyedDecoder& decoder);

    // The keys after the base record's.
    static const RecordFieldTable<SimpleUserVO>& fields();

    std::optional<std::string> energy, energy_cans, ingame_cash, real_cash, flash, thermometer, goggles;
    // Carried for the record; the player model takes none of these three.
    std::optional<std::string> max_energy, photo;
    std::int32_t sn_credit_balance = 0;
};

} // namespace tessaly
