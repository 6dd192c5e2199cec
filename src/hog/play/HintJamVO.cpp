/*
 * Maps the wire keys of a hint pack to its fields through one table, built on the first call and
 * shared by every later decode; only keys listed there are read.
 */
#include "hog/play/HintJamVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<HintJamVO>& HintJamVO::fields()
{
    using S = HintJamVO;
    static const RecordFieldTable<S> table = {
        recordField<S>("quantity", &S::quantity, ReadKind::ObjectInteger),
        recordField<S>("cost", &S::cost, ReadKind::ObjectInteger),
        recordField<S>("isPremium", &S::isPremium, ReadKind::Bool),
        recordField<S>("id", &S::hintId, ReadKind::ObjectInteger),
    };
    return table;
}

HintJamVO::HintJamVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
