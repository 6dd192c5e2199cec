#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One objective of a quest with the progress the server counted.
class ActionVO : public Record {
public:
    ActionVO() = default;
    explicit ActionVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<ActionVO>& fields();

    std::optional<std::string> quid;
    std::optional<std::string> qid;
    std::optional<std::string> qName;
    std::optional<std::string> action_type; // selects the icon
    std::optional<std::string> action_value; // the target count
    std::optional<std::string> object_type;
    std::optional<std::string> object_id; // a story quest's mission id
    std::int32_t completed_count = 0;
    std::optional<std::string> action_sort_order; // key in its quest, suffix of its dialogue files
};

} // namespace tessaly
