/*
 * Decodes a pending neighbour request in two passes over the same decoder: the base class reads
 * its part first, then this class's table adds the request id.
 */
#include "social/PendingUserVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<PendingUserVO>& PendingUserVO::fields()
{
    using P = PendingUserVO;
    static const RecordFieldTable<P> table = {
        recordField<P>("req_id", &P::requestId, ReadKind::Integer),
    };
    return table;
}

PendingUserVO::PendingUserVO(const KeyedDecoder& decoder)
    : BaseUserVO(decoder, kClassName)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
