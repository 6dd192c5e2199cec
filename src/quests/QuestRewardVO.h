#pragma once

#include "foundation/Value.h"
#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One reward of a quest. A silver reward (type "1") never keeps an item definition, even when
// the server sends one.
class QuestRewardVO : public Record {
public:
    static constexpr const char* kSilverReward = "1";

    QuestRewardVO() = default;
    explicit QuestRewardVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<QuestRewardVO>& fields();

    std::optional<std::string> reward_type;
    std::optional<std::string> reward_value;
    std::optional<std::string> qrid; // key in its quest
    std::optional<std::string> qid;
    Value reward_definition; // the item's definition as sent; null for silver
};

} // namespace tessaly
