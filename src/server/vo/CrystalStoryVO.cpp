/*
 * Maps the keys of a time-crystal chapter offer to its members through one shared table, which the
 * decoding constructor applies.
 */
#include "server/vo/CrystalStoryVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<CrystalStoryVO>& CrystalStoryVO::fields()
{
    using C = CrystalStoryVO;
    // The read kind is chosen per key: the first four are converted, the last three read as plain
    // integers. A row's kind has to fit the form in which the server sends that key.
    static const RecordFieldTable<C> table = {
        recordField<C>("stid", &C::m_stid, ReadKind::ConvertedInteger),
        recordField<C>("start_date", &C::m_startDate, ReadKind::ConvertedInteger),
        recordField<C>("end_date", &C::m_endDate, ReadKind::ConvertedInteger),
        recordField<C>("reward_type", &C::m_rewardType, ReadKind::ConvertedInteger),
        recordField<C>("reward_id", &C::m_rewardId, ReadKind::Integer),
        recordField<C>("priority", &C::m_priority, ReadKind::Integer),
        recordField<C>("crystal_req", &C::m_crystalRequired, ReadKind::Integer),
    };
    return table;
}

CrystalStoryVO::CrystalStoryVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
