/*
 * Decodes the reward of an upgrade stage, with every field kept as optional text.
 */
#include "server/vo/UpgradeResultVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<UpgradeResultVO>& UpgradeResultVO::fields()
{
    using U = UpgradeResultVO;
    static const RecordFieldTable<U> table = {
        recordField<U>("ursid", &U::ursid, ReadKind::Text),
        recordField<U>("kind", &U::kind, ReadKind::Text),
        recordField<U>("subkind", &U::subkind, ReadKind::Text),
        recordField<U>("level", &U::level, ReadKind::Text),
        recordField<U>("xp", &U::xp, ReadKind::Text),
        recordField<U>("reputation", &U::reputation, ReadKind::Text),
    };
    return table;
}

UpgradeResultVO::UpgradeResultVO(const KeyedDecoder& decoder)
{
    // Nothing is converted here: xp and reputation are still texts afterwards, so code that
    // multiplies them by a tile count has to parse them first.
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
