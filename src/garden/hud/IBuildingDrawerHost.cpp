#include "garden/hud/IBuildingDrawerHost.h"

namespace tessaly {

namespace {

std::shared_ptr<IBuildingDrawerHost>& currentDrawerHost()
{
    static std::shared_ptr<IBuildingDrawerHost> host;
    return host;
}

} // namespace

std::shared_ptr<IBuildingDrawerHost> IBuildingDrawerHost::installed()
{
    return currentDrawerHost();
}

std::shared_ptr<IBuildingDrawerHost> IBuildingDrawerHost::install(std::shared_ptr<IBuildingDrawerHost> host)
{
    auto previous = std::move(currentDrawerHost());
    currentDrawerHost() = std::move(host);
    return previous;
}

} // namespace tessaly
