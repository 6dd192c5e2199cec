#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>

namespace tessaly {

class KeyedDecoder;

// One friend's best score on the current mission (an element of the friends'-scores reply).
class MissionScoreVO : public Record {
public:
    MissionScoreVO() = default;
    explicit MissionScoreVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<MissionScoreVO>& fields();
    // Ascending by score: negative, 0 or positive as this record sorts before, with or after `other`.
    int compare(const MissionScoreVO& other) const;

    std::int32_t uid = 0;
    std::int32_t score = 0;
    // The friend's social record, set by the score panel; never on the wire.
    Value user;
};

} // namespace tessaly
