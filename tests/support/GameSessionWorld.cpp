// Kept apart from GameSession.cpp: the engine's headers and the view toolkit's do not mix in one
// file.
#include "isoEngine/World.h"

namespace tessaly::test {

void clearSessionWorld()
{
    World::sharedInstance().removeAllBuilding();
}

} // namespace tessaly::test
