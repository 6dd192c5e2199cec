#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One day of the newspaper's five-day bonus: which day of the streak it pays and what it pays.
// The reward's kind is carried; its amount is shown on the day's tile as an integer.
class DailyBonusVO : public Record {
public:
    static constexpr const char* kClassName = "DailyBonusVO";

    DailyBonusVO() = default;
    explicit DailyBonusVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<DailyBonusVO>& fields();

    std::int32_t dayId = 0; // 1 to 5
    std::optional<std::string> rewardType; // carried
    std::optional<std::string> rewardValue;
};

} // namespace tessaly
