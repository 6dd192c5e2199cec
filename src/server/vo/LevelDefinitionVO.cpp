/*
 * Fills a level row from a keyed reply by walking one shared table, built on the first call to
 * fields().
 */
#include "server/vo/LevelDefinitionVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<LevelDefinitionVO>& LevelDefinitionVO::fields()
{
    using L = LevelDefinitionVO;
    // Text rows turn a number into decimal text, so 250 is stored as "250"; Object rows keep the
    // type that was sent.
    static const RecordFieldTable<L> table = {
        recordField<L>("level", &L::level, ReadKind::Object),
        recordField<L>("required_xp", &L::required_xp, ReadKind::Text),
        recordField<L>("reward_real_cash", &L::reward_real_cash, ReadKind::Object),
        recordField<L>("reward_ingame_cash", &L::reward_ingame_cash, ReadKind::Text),
        recordField<L>("max_energy", &L::max_energy, ReadKind::Text),
    };
    return table;
}

LevelDefinitionVO::LevelDefinitionVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
