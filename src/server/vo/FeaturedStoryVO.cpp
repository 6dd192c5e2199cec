/*
 * Maps the keys of a featured chapter offer to its members through one shared table, which the
 * decoding constructor applies.
 */
#include "server/vo/FeaturedStoryVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<FeaturedStoryVO>& FeaturedStoryVO::fields()
{
    using F = FeaturedStoryVO;
    // All six keys go through the same conversion, reward id and priority included; compare() then
    // works on the converted priority.
    static const RecordFieldTable<F> table = {
        recordField<F>("stid", &F::m_stid, ReadKind::ConvertedInteger),
        recordField<F>("start_date", &F::m_startDate, ReadKind::ConvertedInteger),
        recordField<F>("end_date", &F::m_endDate, ReadKind::ConvertedInteger),
        recordField<F>("reward_type", &F::m_rewardType, ReadKind::ConvertedInteger),
        recordField<F>("reward_id", &F::m_rewardId, ReadKind::ConvertedInteger),
        recordField<F>("priority", &F::m_priority, ReadKind::ConvertedInteger),
    };
    return table;
}

FeaturedStoryVO::FeaturedStoryVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
