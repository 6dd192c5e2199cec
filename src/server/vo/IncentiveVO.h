#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One invite incentive of the bootstrap record; the game rules keep it under its event name.
// The counts are read by their integer value, whether sent as numbers or as texts.
class IncentiveVO : public Record {
public:
    IncentiveVO() = default;
    explicit IncentiveVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<IncentiveVO>& fields();

    std::optional<std::string> event_name;
    std::int32_t reward_type = 0;
    std::int32_t reward_amount = 0;
    std::int32_t remaining_invites = 0; // rewarded invites still open
};

} // namespace tessaly
