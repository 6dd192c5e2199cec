#pragma once

#include "hog/scene/ItemVO.h"
#include "server/WireKinds.h"
#include "server/vo/RecordFields.h"

#include <memory>
#include <vector>

namespace tessaly {

class KeyedDecoder;

// The scene record of a scene load ("dataVO"): the scene id, the play mode and every item.
class SceneItemsVO : public Record {
public:
    static constexpr int kModeStandard = wireNumber(SceneMode::Standard);
    static constexpr int kModeFlashlight = wireNumber(SceneMode::Flashlight);
    static constexpr int kModeParadox = wireNumber(SceneMode::Paradox);
    static constexpr int kModeBlitz = wireNumber(SceneMode::Blitz);

    SceneItemsVO() = default;
    explicit SceneItemsVO(const KeyedDecoder& decoder);

    std::int32_t sceneId = 0;
    std::int32_t gameMode = 0;
    // In server order; the blitz shuffle reorders it in place.
    std::vector<std::shared_ptr<ItemVO>> items;
    Value ffItems;
};

} // namespace tessaly
