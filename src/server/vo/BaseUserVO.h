#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// A game user as the server describes one; the player's own record and the social records of
// other users derive from it and decode its keys first.
class BaseUserVO : public Record {
public:
    static constexpr const char* kClassName = "BaseUserVO";

    BaseUserVO() = default;
    explicit BaseUserVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<BaseUserVO>& fields();

    // The console line written after decoding; it names the record's own class.
    std::string describe() const;
    const std::string& recordClass() const { return m_recordClass; }

    std::optional<std::string> userId; // "uid"
    std::optional<std::string> sn_id; // id on the primary network
    std::optional<std::string> sn_type; // the primary network
    std::optional<std::string> playId; // "play_id": the public play ID
    std::optional<std::string> garden_name;
    std::int32_t profile_pic_id = 0; // built-in avatar number
    std::int32_t garden_liking_score = 0;
    std::optional<std::string> xp; // decimal text of the experience sent as a number
    // Whether "xp" came as a figure (a number, or a text that is one): `xp` reads "0" otherwise,
    // which must not pass for zero.
    bool xpSent = false;
    Value secondary_networks; // array of SecondaryNetworkMappingVO

protected:
    // For subclasses: decodes the common keys and writes the console line under their class name.
    BaseUserVO(const KeyedDecoder& decoder, std::string recordClass);

private:
    std::string m_recordClass = kClassName;
};

} // namespace tessaly
