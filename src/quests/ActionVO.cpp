/*
 * Fills a quest objective from a keyed record by walking one table that ties each key to its
 * member.
 */
#include "quests/ActionVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<ActionVO>& ActionVO::fields()
{
    using A = ActionVO;
    // Built on the first call and shared by later ones. A new member is decoded only once it has
    // an entry here, with the key as the record spells it.
    static const RecordFieldTable<A> table = {
        recordField<A>("quid", &A::quid, ReadKind::Text),
        recordField<A>("qid", &A::qid, ReadKind::Text),
        recordField<A>("qName", &A::qName, ReadKind::Text),
        recordField<A>("action_type", &A::action_type, ReadKind::Text),
        recordField<A>("action_value", &A::action_value, ReadKind::Text),
        recordField<A>("object_type", &A::object_type, ReadKind::Text),
        recordField<A>("object_id", &A::object_id, ReadKind::Text),
        recordField<A>("completed_count", &A::completed_count, ReadKind::Integer),
        recordField<A>("action_sort_order", &A::action_sort_order, ReadKind::Text),
    };
    return table;
}

ActionVO::ActionVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
