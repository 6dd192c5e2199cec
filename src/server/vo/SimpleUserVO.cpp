/*
 * Decodes the player record in two stages, the base class's keys first and then the table here.
 * Every key of this table is read as text except sn_credit_balance, which becomes an integer.
 */
#include "server/vo/SimpleUserVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<SimpleUserVO>& SimpleUserVO::fields()
{
    using S = SimpleUserVO;
    static const RecordFieldTable<S> table = {
        recordField<S>("energy", &S::energy, ReadKind::Text),
        recordField<S>("max_energy", &S::max_energy, ReadKind::Text),
        recordField<S>("energy_cans", &S::energy_cans, ReadKind::Text),
        recordField<S>("ingame_cash", &S::ingame_cash, ReadKind::Text),
        recordField<S>("real_cash", &S::real_cash, ReadKind::Text),
        recordField<S>("flash", &S::flash, ReadKind::Text),
        recordField<S>("photo", &S::photo, ReadKind::Text),
        recordField<S>("thermometer", &S::thermometer, ReadKind::Text),
        recordField<S>("goggles", &S::goggles, ReadKind::Text),
        recordField<S>("sn_credit_balance", &S::sn_credit_balance, ReadKind::Integer),
    };
    return table;
}

SimpleUserVO::SimpleUserVO(const KeyedDecoder& decoder)
    : BaseUserVO(decoder, kClassName)
{
    // The base constructor has already read its own keys from the same decoder, so the table needs
    // only the additional ones.
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
