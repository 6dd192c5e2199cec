#include "hog/scene/SceneItemsVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

SceneItemsVO::SceneItemsVO(const KeyedDecoder& decoder)
{
    assignField(sceneId, readField(decoder, "sid", ReadKind::Integer));
    assignField(gameMode, readField(decoder, "mode", ReadKind::Integer));
    // Typed items carry their records once the class is registered; an "ItemVO" object that came
    // without one (a registry that lacks the class) is decoded here rather than dropped.
    const Value list = decoder.decodeObject("items");
    if (list.isArray()) {
        for (const Value& entry : list.items()) {
            if (auto item = entry.recordAs<ItemVO>())
                items.push_back(std::move(item));
            else if (entry.isKeyed() && !entry.record() && (entry.className().empty() || entry.className() == "ItemVO"))
                items.push_back(std::make_shared<ItemVO>(KeyedDecoder(entry)));
        }
    }
    ffItems = decoder.decodeObject("ff_items");
}

} // namespace tessaly
