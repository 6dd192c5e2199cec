#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

// A gift of the catalogue, as the server sends it and as "gift.send" takes it back.
class GiftVO : public Record {
public:
    static constexpr const char* kClassName = "GiftVO";
    // What a text member without a value is sent as.
    static constexpr const char* kMissingText = "(null)";

    GiftVO() = default;
    explicit GiftVO(const KeyedDecoder& decoder);
    static const RecordFieldTable<GiftVO>& fields();

    // The typed object "GiftVO": the integers as integers, every text member as text ("(null)"
    // when it has no value).
    Value encoded() const;
    // The record as a value carrying it, for lists and parameters.
    Value wrapped() const;

    std::optional<std::string> title;
    std::int32_t gift_id = 0;
    std::int32_t gift_type = 0;
    std::int32_t gift_unlock_level = 0;
    std::optional<std::string> gift_key;
    std::optional<std::string> hash;
    std::optional<std::string> image_url;
    std::optional<std::string> sender_user_id;
    std::optional<std::string> sender_image_url;
};

// The catalogue payload in its typed form: the locked and the unlocked gifts.
class GiftsVO : public Record {
public:
    static constexpr const char* kClassName = "GiftsVO";
    static constexpr const char* kLockedKey = "LOCKED_GIFTS";
    static constexpr const char* kUnlockedKey = "UNLOCKED_GIFTS";

    GiftsVO() = default;
    explicit GiftsVO(const KeyedDecoder& decoder);
    static const RecordFieldTable<GiftsVO>& fields();

    Value locked_gifts;
    Value unLocked_gifts;
};

} // namespace tessaly
