/*
 * Reads the one field a neighbour adds, pic_square, after the base constructor has been given the
 * same decoder.
 */
#include "social/NeighborVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<NeighborVO>& NeighborVO::fields()
{
    using N = NeighborVO;
    static const RecordFieldTable<N> table = {
        recordField<N>("pic_square", &N::picSquare, ReadKind::Text),
    };
    return table;
}

NeighborVO::NeighborVO(const KeyedDecoder& decoder)
    : BaseUserVO(decoder, kClassName)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
