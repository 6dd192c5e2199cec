/*
 * Decodes a score record through a static table that names uid and score, and orders records by
 * score; user is not in the table.
 */
#include "hog/play/MissionScoreVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<MissionScoreVO>& MissionScoreVO::fields()
{
    using S = MissionScoreVO;
    static const RecordFieldTable<S> table = {
        recordField<S>("uid", &S::uid, ReadKind::ObjectInteger),
        recordField<S>("score", &S::score, ReadKind::ObjectInteger),
    };
    return table;
}

MissionScoreVO::MissionScoreVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

int MissionScoreVO::compare(const MissionScoreVO& other) const
{
    // Comparing instead of subtracting avoids overflow when the scores are far apart.
    return score < other.score ? -1 : (score > other.score ? 1 : 0);
}

} // namespace tessaly
