#include "shell/effects/AwardEffectQueueObject.h"

#include "isoEngine/World.h"

namespace tessaly {

AwardEffectQueueObject::Projection AwardEffectQueueObject::worldProjection()
{
    return [](float x, float y, float z, float& sx, float& sy, float& sz) {
        World* world = World::madeInstance();
        return world && world->worldToScreenX(x, y, z, sx, sy, sz);
    };
}

void AwardEffectQueueObject::initializeWithTime(
    int delay, Point where, const std::string& text, int kind, int iconKind, bool isISO, const Projection& projection)
{
    timeOfCallback = delay;
    message = text;
    type = kind;
    position = where;
    bISO = isISO;
    typeIcon = iconKind;
    screenX = screenY = screenZ = 0;
    if (bISO) {
        if (projection)
            projection(float(position.x), 0, float(position.y), screenX, screenY, screenZ);
    } else {
        screenX = float(position.x);
        screenY = float(position.y);
    }
}

} // namespace tessaly
