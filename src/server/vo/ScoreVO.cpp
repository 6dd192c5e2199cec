/*
 * Decodes one mission result from a keyed reply; a missing or refused score reads -1, the same as
 * the member's default, so a real 0 stays distinct.
 */
#include "server/vo/ScoreVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<ScoreVO>& ScoreVO::fields()
{
    using S = ScoreVO;
    static const RecordFieldTable<S> table = {
        recordField<S>("totalScore", &S::totalScore, ReadKind::ConvertedInteger),
        recordField<S>("score", &S::score, ReadKind::ConvertedInteger),
        recordField<S>("mid", &S::mid, ReadKind::Text),
    };
    return table;
}

ScoreVO::ScoreVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
