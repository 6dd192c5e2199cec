#pragma once

#include "hog/scene/ItemVO.h"
#include "server/vo/RecordFields.h"

#include <memory>
#include <vector>

namespace tessaly {

class KeyedDecoder;

// The scene record of a scene load ("dataVO"): the scene id, the play mode and every item.
class SceneItemsVO : public Record {
public:
    static constexpr int kModeStandard = 1;
    static constexpr int kModeFlashlight = 2;
    static constexpr int kModeParadox = 4;
    static constexpr int kModeBlitz = 5;

    SceneItemsVO() = default;
    explicit SceneItemsVO(const KeyedDecoder& decoder);

    std::int32_t sceneId = 0;
    std::int32_t gameMode = 0;
    // In server order; the blitz shuffle reorders it in place.
    std::vector<std::shared_ptr<ItemVO>> items;
    Value ffItems;
};

} // namespace tessaly
