/*
 * Forwards the bars host's lookup to the garden session, caching nothing.
 */
#include "garden/hud/IGardenBarsHost.h"

#include "garden/hud/GardenSession.h"

namespace tessaly {

std::shared_ptr<IGardenBarsHost> IGardenBarsHost::installed()
{
    return GardenSession::barsHost();
}

} // namespace tessaly
