/*
 * Decodes one wonder stage from a keyed decoder, wholly through the table, so a new field needs
 * only its member and a row here.
 */
#include "garden/world/WonderStageVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<WonderStageVO>& WonderStageVO::fields()
{
    using W = WonderStageVO;
    static const RecordFieldTable<W> table = {
        recordField<W>("wsid", &W::wsid, ReadKind::Text),
        recordField<W>("did", &W::did, ReadKind::Text),
        recordField<W>("name", &W::name, ReadKind::Text),
        recordField<W>("desc", &W::desc, ReadKind::Text),
        recordField<W>("viral_desc", &W::viral_desc, ReadKind::Text),
        recordField<W>("image_path", &W::image_path, ReadKind::Text),
        recordField<W>("req_friends", &W::req_friends, ReadKind::Text),
    };
    return table;
}

WonderStageVO::WonderStageVO(const KeyedDecoder& decoder)
{
    // Numbers arrive as text too: req_friends has to be converted before it is compared with a
    // count.
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
