/*
 * Decodes one early unlock as a pair of type and id.
 */
#include "server/vo/UserUnlockedItemsVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<UserUnlockedItemsVO>& UserUnlockedItemsVO::fields()
{
    using U = UserUnlockedItemsVO;
    static const RecordFieldTable<U> table = {
        recordField<U>("item_type", &U::itemType, ReadKind::UnlockInteger),
        recordField<U>("item_id", &U::itemId, ReadKind::UnlockInteger),
    };
    return table;
}

UserUnlockedItemsVO::UserUnlockedItemsVO(const KeyedDecoder& decoder)
{
    // Decoding replaces the 0 defaults: an entry without keys ends as -1 and -1, a default-made
    // one stays 0 and 0.
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
