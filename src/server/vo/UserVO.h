#pragma once

#include "server/vo/BaseUserVO.h"

#include <optional>
#include <string>

namespace tessaly {

// The player's own user record: "user" of the bootstrap record and of the "user.getVO" payload.
// The base record's keys are decoded first. The counters come as texts (a number reads as its
// decimal text); a missing or null counter stays nil, so the player model can tell it from 0.
class UserVO : public BaseUserVO {
public:
    static constexpr const char* kClassName = "UserVO";

    UserVO() = default;
    explicit UserVO(const KeyedDecoder& decoder);

    // The keys after the base record's (scene_scores excepted: it keeps "absent" apart from null).
    static const RecordFieldTable<UserVO>& fields();

    std::optional<std::string> energy, max_energy, energy_cans, flash, thermometer, goggles;
    std::optional<std::string> ingame_cash, real_cash, tutorial_stage, reputation, max_reputation;
    std::optional<std::string> come_back_count, time_elapsed_for_energy_regen, last_login_date;
    std::optional<std::string> daily_bonus_timestamp;
    // Array of ScoreVO; null when the server sent null, undefined when it sent nothing.
    Value scene_scores = Value::undefined();
    Value ab_test_vals; // keyed: "Prices" -> {"prices": {"value": multiplier}}
    // Not decoded: always empty in a decoded record.
    std::string first_name, last_name;
};

} // namespace tessaly
