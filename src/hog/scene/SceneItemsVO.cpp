#include "hog/scene/SceneItemsVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

SceneItemsVO::SceneItemsVO(const KeyedDecoder& decoder)
{
    assignField(sceneId, readField(decoder, "sid", ReadKind::Integer));
    assignField(gameMode, readField(decoder, "mode", ReadKind::Integer));
    items = recordsOf<ItemVO>(decoder.decodeObject("items"));
    ffItems = decoder.decodeObject("ff_items");
}

} // namespace tessaly
