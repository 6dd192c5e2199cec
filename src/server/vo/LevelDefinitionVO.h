#pragma once

#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One row of the level table; every field as sent (readers take integer values).
class LevelDefinitionVO : public Record {
public:
    LevelDefinitionVO() = default;
    explicit LevelDefinitionVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<LevelDefinitionVO>& fields();

    Value level; // a number
    std::optional<std::string> required_xp; // experience at which the level is reached
    Value reward_real_cash; // a number: gold on reaching it
    std::optional<std::string> reward_ingame_cash; // silver on reaching it
    std::optional<std::string> max_energy; // energy cap at this level
};

} // namespace tessaly
