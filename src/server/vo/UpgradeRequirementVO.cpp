/*
 * Reads and writes one material line of an upgrade through a single field table. The constructor
 * decodes by that table and encodeWithCoder() walks the same one, so a field added there is
 * handled in both directions.
 */
#include "server/vo/UpgradeRequirementVO.h"

#include "amf/KeyedDecoder.h"
#include "amf/KeyedEncoder.h"

namespace tessaly {

const RecordFieldTable<UpgradeRequirementVO>& UpgradeRequirementVO::fields()
{
    using U = UpgradeRequirementVO;
    static const RecordFieldTable<U> table = {
        recordField<U>("urid", &U::urid, ReadKind::Text),
        recordField<U>("kind", &U::kind, ReadKind::Text),
        recordField<U>("subkind", &U::subkind, ReadKind::Text),
        recordField<U>("level", &U::level, ReadKind::Text),
        recordField<U>("size", &U::size, ReadKind::Text),
        recordField<U>("material", &U::material, ReadKind::Text),
        recordField<U>("is_silver", &U::is_silver, ReadKind::Text),
        recordField<U>("count", &U::count, ReadKind::Text),
        recordField<U>("gold", &U::gold, ReadKind::Text),
    };
    return table;
}

UpgradeRequirementVO::UpgradeRequirementVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

void UpgradeRequirementVO::encodeWithCoder(KeyedEncoder& coder) const
{
    // Fields go out in table order, each under the key it was read from, which lets the written
    // record be decoded by the constructor again.
    for (const auto& field : fields())
        coder.encodeObject(field.value(*this), field.key);
}

} // namespace tessaly
