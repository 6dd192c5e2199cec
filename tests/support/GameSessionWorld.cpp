// Kept apart from GameSession.cpp: the engine's headers and the view toolkit's do not mix in one
// file.
#include "garden/world/IsoManager.h"
#include "isoEngine/World.h"

namespace tessaly::test {

void clearSessionWorld()
{
    // The fence's pieces hold art of this session's caches, as the buildings do.
    IsoManager::sharedInstance()->removeFence();
    World::sharedInstance().removeAllBuilding();
}

} // namespace tessaly::test
