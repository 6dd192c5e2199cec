#include "garden/hud/IGardenBarsHost.h"

namespace tessaly {

namespace {

std::shared_ptr<IGardenBarsHost>& currentBarsHost()
{
    static std::shared_ptr<IGardenBarsHost> host;
    return host;
}

} // namespace

std::shared_ptr<IGardenBarsHost> IGardenBarsHost::installed()
{
    return currentBarsHost();
}

std::shared_ptr<IGardenBarsHost> IGardenBarsHost::install(std::shared_ptr<IGardenBarsHost> host)
{
    auto previous = std::move(currentBarsHost());
    currentBarsHost() = std::move(host);
    return previous;
}

} // namespace tessaly
