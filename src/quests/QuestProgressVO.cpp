/*
 * Fills the record from a decoded reply: the field table drives the five plain numbers, then the
 * nested quest list and the time crystal are decoded one by one.
 */
#include "quests/QuestProgressVO.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/UserNonPlaceableVO.h"

namespace tessaly {

const RecordFieldTable<QuestProgressVO>& QuestProgressVO::fields()
{
    using P = QuestProgressVO;
    // Built once, on the first call, and shared by every later decode. A member left out here
    // would keep its in-class default.
    static const RecordFieldTable<P> table = {
        recordField<P>("xp", &P::xp, ReadKind::ConvertedInteger),
        recordField<P>("ingame_cash", &P::ingame_cash, ReadKind::ConvertedInteger),
        recordField<P>("energy", &P::energy, ReadKind::ConvertedInteger),
        recordField<P>("qid", &P::qid, ReadKind::Integer),
        recordField<P>("last_energy_regen_date", &P::last_energy_regen_date, ReadKind::ConvertedInteger),
    };
    return table;
}

QuestProgressVO::QuestProgressVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    const Value quests = decoder.decodeObject("new_quests");
    if (quests.isArray() || quests.isVector())
        newQuests = recordsOf<QuestVO>(quests);
    timeCrystal = recordFrom<UserNonPlaceableVO>(decoder.decodeObject("time_crystal"));
}

} // namespace tessaly
