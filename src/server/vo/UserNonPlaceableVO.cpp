/*
 * Decodes one inventory holding, all of its fields as optional texts.
 */
#include "server/vo/UserNonPlaceableVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<UserNonPlaceableVO>& UserNonPlaceableVO::fields()
{
    using U = UserNonPlaceableVO;
    static const RecordFieldTable<U> table = {
        recordField<U>("uid", &U::uid, ReadKind::Text),
        recordField<U>("did", &U::did, ReadKind::Text),
        recordField<U>("kind", &U::kind, ReadKind::Text),
        recordField<U>("count", &U::count, ReadKind::Text),
    };
    return table;
}

UserNonPlaceableVO::UserNonPlaceableVO(const KeyedDecoder& decoder)
{
    // The number held arrives in count as text, so it must be converted before any sum, and nil
    // has to be handled first.
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
