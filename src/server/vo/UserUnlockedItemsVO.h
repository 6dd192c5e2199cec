#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>

namespace tessaly {

class KeyedDecoder;

// A scene (type 2, a mission) or chapter (type 3, a story) the player unlocked early.
class UserUnlockedItemsVO : public Record {
public:
    static constexpr std::int32_t kTypeMission = 2;
    static constexpr std::int32_t kTypeStory = 3;

    UserUnlockedItemsVO() = default;
    UserUnlockedItemsVO(std::int32_t type, std::int32_t id)
        : itemType(type)
        , itemId(id)
    {
    }
    // A missing key reads -1, so an empty entry matches neither a mission nor a story.
    explicit UserUnlockedItemsVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<UserUnlockedItemsVO>& fields();

    std::int32_t itemType = 0;
    std::int32_t itemId = 0;
};

} // namespace tessaly
