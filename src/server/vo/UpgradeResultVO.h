#pragma once

#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// The reward of reaching one upgrade stage; xp and reputation are per footprint tile.
class UpgradeResultVO : public Record {
public:
    UpgradeResultVO() = default;
    explicit UpgradeResultVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<UpgradeResultVO>& fields();

    std::optional<std::string> ursid; // never read
    std::optional<std::string> kind, subkind, level, xp, reputation;
};

} // namespace tessaly
