/*
 * Forwards the drawer host's lookup to the garden session, caching nothing here.
 */
#include "garden/hud/IBuildingDrawerHost.h"

#include "garden/hud/GardenSession.h"

namespace tessaly {

std::shared_ptr<IBuildingDrawerHost> IBuildingDrawerHost::installed()
{
    return GardenSession::buildingDrawerHost();
}

} // namespace tessaly
