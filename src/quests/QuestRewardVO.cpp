/*
 * Reads one quest reward from a decoder: the text fields through the table in fields(), then the
 * item definition for kinds other than silver.
 */
#include "quests/QuestRewardVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<QuestRewardVO>& QuestRewardVO::fields()
{
    using R = QuestRewardVO;
    static const RecordFieldTable<R> table = {
        recordField<R>("reward_type", &R::reward_type, ReadKind::Text),
        recordField<R>("reward_value", &R::reward_value, ReadKind::Text),
        recordField<R>("qrid", &R::qrid, ReadKind::Text),
        recordField<R>("qid", &R::qid, ReadKind::Text),
    };
    return table;
}

QuestRewardVO::QuestRewardVO(const KeyedDecoder& decoder)
{
    // Runs first, as the check below reads the reward_type filled here; an absent or unknown type
    // still has its definition decoded.
    decodeFields(*this, decoder, fields());
    // Silver has no item to describe.
    if (questRewardType(reward_type.value_or("")) != QuestRewardType::Silver)
        reward_definition = decoder.decodeObject("reward_definition");
}

} // namespace tessaly
