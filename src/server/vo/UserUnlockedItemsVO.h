#pragma once

#include "server/WireKinds.h"
#include "server/vo/RecordFields.h"

#include <cstdint>

namespace tessaly {

class KeyedDecoder;

// A scene (a mission) or chapter (a story) the player unlocked early.
class UserUnlockedItemsVO : public Record {
public:
    static constexpr std::int32_t kTypeMission = wireNumber(UnlockedItemType::Mission);
    static constexpr std::int32_t kTypeStory = wireNumber(UnlockedItemType::Story);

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
