#include "garden/hud/IGardenBarsHost.h"

#include "garden/hud/GardenSession.h"

namespace tessaly {

std::shared_ptr<IGardenBarsHost> IGardenBarsHost::installed()
{
    return GardenSession::current().parts().barsHost;
}

} // namespace tessaly
