/*
 * Forwards the upgrade host's lookup to the garden session, caching nothing here.
 */
#include "garden/hud/ILevelUpgradeHost.h"

#include "garden/hud/GardenSession.h"

namespace tessaly {

std::shared_ptr<ILevelUpgradeHost> ILevelUpgradeHost::installed()
{
    return GardenSession::levelUpgradeHost();
}

} // namespace tessaly
