/*
 * Fills a user record from a keyed decoder and logs the result. A table pairs each wire key with a
 * member and a read kind; the constructor runs the decoder through it, then reads "xp" a second
 * time as a checked 32-bit number, so the text and the figure are held separately.
 */
#include "server/vo/BaseUserVO.h"

#include "amf/KeyedDecoder.h"
#include "foundation/CheckedNumber.h"
#include "foundation/ConsoleLog.h"

#include <fmt/format.h>

namespace tessaly {

const RecordFieldTable<BaseUserVO>& BaseUserVO::fields()
{
    using U = BaseUserVO;
    // Built on the first call and shared by every later decode; the keys must match the sent
    // names, which can differ from the members, as "uid" fills userId.
    static const RecordFieldTable<U> table = {
        recordField<U>("uid", &U::userId, ReadKind::Text),
        recordField<U>("sn_id", &U::sn_id, ReadKind::Text),
        recordField<U>("sn_type", &U::sn_type, ReadKind::Text),
        recordField<U>("play_id", &U::playId, ReadKind::Text),
        recordField<U>("garden_name", &U::garden_name, ReadKind::Text),
        recordField<U>("profile_pic_id", &U::profile_pic_id, ReadKind::Integer),
        recordField<U>("garden_liking_score", &U::garden_liking_score, ReadKind::ObjectInteger),
        recordField<U>("xp", &U::xp, ReadKind::IntegerText),
        recordField<U>("secondary_networks", &U::secondary_networks, ReadKind::Object),
    };
    return table;
}

BaseUserVO::BaseUserVO(const KeyedDecoder& decoder)
    : BaseUserVO(decoder, kClassName)
{
}

// The class name only labels the log line, so a caller can pass its own and reuse this decoding.
BaseUserVO::BaseUserVO(const KeyedDecoder& decoder, std::string recordClass)
    : m_recordClass(std::move(recordClass))
{
    decodeFields(*this, decoder, fields());
    // A figure, as a number or as text: a text "270" is the player's experience, not 0.
    xpSent = checkedInteger(decoder.decodeObject("xp"), NumberRange::int32()).ok();
    // Logged before any derived constructor body runs, so it shows base fields only.
    ConsoleLog::debug(describe());
}

std::string BaseUserVO::describe() const
{
    // An absent text prints "(null)", while an empty one prints nothing after its equals sign.
    auto text = [](const std::optional<std::string>& value) { return value ? *value : std::string("(null)"); };
    return fmt::format("{}, uid={}, sn_id={}, sn_type={}, play_id={}, garden_name={}, profile_pic_id={}, "
                       "xp={}, secondaryNetworks={}, garden_liking_score={}",
        m_recordClass, text(userId), text(sn_id), text(sn_type), text(playId), text(garden_name), profile_pic_id,
        text(xp), secondary_networks.describe(), garden_liking_score);
}

} // namespace tessaly
