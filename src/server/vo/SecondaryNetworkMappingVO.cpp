/*
 * Decodes one network mapping from a keyed reply through a shared table.
 */
#include "server/vo/SecondaryNetworkMappingVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<SecondaryNetworkMappingVO>& SecondaryNetworkMappingVO::fields()
{
    using S = SecondaryNetworkMappingVO;
    // Both are read as text, so an id sent as the number 42 is stored as "42".
    static const RecordFieldTable<S> table = {
        recordField<S>("sn_id", &S::sn_id, ReadKind::Text),
        recordField<S>("sn_type", &S::sn_type, ReadKind::Text),
    };
    return table;
}

SecondaryNetworkMappingVO::SecondaryNetworkMappingVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
