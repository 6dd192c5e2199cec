#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// The player's best result on one mission: an element of the user record's "scene_scores".
class ScoreVO : public Record {
public:
    ScoreVO() = default;
    explicit ScoreVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<ScoreVO>& fields();

    std::int32_t totalScore = -1; // stored, read by nobody
    std::int32_t score = -1;
    std::optional<std::string> mid;
};

} // namespace tessaly
