/*
 * Decodes a scene from a keyed reply through one shared table; every field ends up as optional
 * text.
 */
#include "server/vo/SceneVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<SceneVO>& SceneVO::fields()
{
    using S = SceneVO;
    // A background_path of "a.swf" is stored as "a.zip"; a missing one stays without a value.
    static const RecordFieldTable<S> table = {
        recordField<S>("sid", &S::sid, ReadKind::Text),
        recordField<S>("name", &S::name, ReadKind::Text),
        recordField<S>("kind", &S::kind, ReadKind::Text),
        recordField<S>("background_path", &S::background_path, ReadKind::ArchivePath),
        recordField<S>("energy", &S::energy, ReadKind::Text),
    };
    return table;
}

SceneVO::SceneVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
