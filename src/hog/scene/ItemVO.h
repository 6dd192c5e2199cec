#pragma once

#include "server/vo/RecordFields.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class KeyedDecoder;

// One hidden item of a scene record. The object name, derived from the item name, is what the
// scene's clips are matched against.
class ItemVO : public Record {
public:
    ItemVO() = default;
    explicit ItemVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<ItemVO>& fields();
    // The first "_" part of the name, or the second when the first is exactly "anim"; empty when
    // that part is missing ("anim" alone, no name).
    static std::string getObjectNameFromItemVOName(std::string_view name);

    std::optional<std::string> siid;
    std::optional<std::string> iid;
    std::optional<std::string> name;
    std::optional<std::string> slot;
    std::int32_t kind = 0;
    std::int32_t special_code = 0;
    std::int32_t difficulty = 0;
    std::optional<std::string> tag;
    bool hide_item = false;
    bool hidden = false;
    std::string objectName;
};

} // namespace tessaly
