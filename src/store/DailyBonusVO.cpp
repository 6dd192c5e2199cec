/*
 * Fills a daily bonus record from a keyed decoder through one shared table that ties each key to
 * its member and the way it is read.
 */
#include "store/DailyBonusVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<DailyBonusVO>& DailyBonusVO::fields()
{
    using D = DailyBonusVO;
    static const RecordFieldTable<D> table = {
        recordField<D>("dayId", &D::dayId, ReadKind::ObjectInteger),
        recordField<D>("rewardType", &D::rewardType, ReadKind::Text),
        recordField<D>("rewardValue", &D::rewardValue, ReadKind::Text),
    };
    return table;
}

DailyBonusVO::DailyBonusVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
