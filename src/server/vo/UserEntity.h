#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// The server's user row ("user_entity" of the daily-bonus and developer-console replies). Every
// count is read leniently, number or text; a missing, null or empty count is -1, which the player
// model's setters take as "unchanged".
class UserEntity : public Record {
public:
    UserEntity() = default;
    explicit UserEntity(const KeyedDecoder& decoder);

    static const RecordFieldTable<UserEntity>& fields();

    std::optional<std::string> userId; // "uid"
    std::optional<std::string> first_name, last_name, email, locale;
    std::int32_t xp = -1;
    std::int32_t energy = -1;
    std::int32_t max_energy = -1;
    std::int32_t energy_cans = -1;
    std::int32_t flash = -1;
    std::int32_t photo = -1;
    std::int32_t thermometer = -1;
    std::int32_t goggles = -1;
    std::int32_t ingame_cash = -1;
    std::int32_t real_cash = -1;
    std::int32_t disposition = -1;
    std::int32_t createDate = -1; // "create_date"
    std::int32_t last_login_date = -1;
    std::int32_t last_energy_regen_date = -1;
    std::int32_t interactive_tutorials = -1;
    std::int32_t reputation = -1;
    std::int32_t max_reputation = -1;
    std::int32_t come_back_count = -1;
    std::int32_t daily_bonus_timestamp = -1;
    std::int32_t status = -1;
    std::int32_t tutorial_stage = -1;
};

} // namespace tessaly
