/*
 * Reads one incentive from a keyed reply; the constructor walks the table in fields(), so a new
 * field needs a row there and a member.
 */
#include "server/vo/IncentiveVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<IncentiveVO>& IncentiveVO::fields()
{
    using I = IncentiveVO;
    // The server key remaining_limit fills remaining_invites; a missing figure gives 0.
    static const RecordFieldTable<I> table = {
        recordField<I>("event_name", &I::event_name, ReadKind::Text),
        recordField<I>("reward_type", &I::reward_type, ReadKind::ObjectInteger),
        recordField<I>("reward_amount", &I::reward_amount, ReadKind::ObjectInteger),
        recordField<I>("remaining_limit", &I::remaining_invites, ReadKind::ObjectInteger),
    };
    return table;
}

IncentiveVO::IncentiveVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
