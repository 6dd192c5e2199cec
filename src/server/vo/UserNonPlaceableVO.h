#pragma once

#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One holding of the non-placeable inventory: upgrade materials (kind 10), time crystals (kind 11).
class UserNonPlaceableVO : public Record {
public:
    static constexpr int kKindTimeCrystal = 11;

    UserNonPlaceableVO() = default;
    explicit UserNonPlaceableVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<UserNonPlaceableVO>& fields();

    std::optional<std::string> uid; // owner
    std::optional<std::string> did; // the material's definition
    std::optional<std::string> kind;
    std::optional<std::string> count; // number held
};

} // namespace tessaly
