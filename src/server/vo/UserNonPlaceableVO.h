#pragma once

#include "server/WireKinds.h"
#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One holding of the non-placeable inventory: upgrade materials or time crystals (its kind is its
// definition's).
class UserNonPlaceableVO : public Record {
public:
    static constexpr int kKindTimeCrystal = wireNumber(DecorationKind::TimeCrystal);

    UserNonPlaceableVO() = default;
    explicit UserNonPlaceableVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<UserNonPlaceableVO>& fields();

    std::optional<std::string> uid; // owner
    std::optional<std::string> did; // the material's definition
    std::optional<std::string> kind;
    std::optional<std::string> count; // number held
};

} // namespace tessaly
