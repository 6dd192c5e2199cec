#pragma once

#include "ui/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaly {

// One queued award effect: what to show and where. A garden position is projected to the screen
// when the entry is made, so a camera move before it shows does not move it.
class AwardEffectQueueObject {
public:
    // Garden (x, height, z) to screen x, y and depth; false when there is no world to ask.
    using Projection = std::function<bool(float x, float y, float z, float& sx, float& sy, float& sz)>;

    // The program's world (no projection before the main view exists).
    static Projection worldProjection();

    void initializeWithTime(int timeOfCallback, Point position, const std::string& message, int type, int typeIcon,
        bool isISO, const Projection& projection = worldProjection());

    int timeOfCallback = 0;
    Point position;
    std::string message;
    int type = 0;
    int typeIcon = 0;
    bool bISO = false;
    float screenX = 0, screenY = 0, screenZ = 0;
};

} // namespace tessaly
