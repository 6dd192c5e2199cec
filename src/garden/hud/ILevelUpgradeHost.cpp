#include "garden/hud/ILevelUpgradeHost.h"

namespace tessaly {

namespace {

std::shared_ptr<ILevelUpgradeHost>& currentLevelUpgradeHost()
{
    static std::shared_ptr<ILevelUpgradeHost> host;
    return host;
}

} // namespace

std::shared_ptr<ILevelUpgradeHost> ILevelUpgradeHost::installed()
{
    return currentLevelUpgradeHost();
}

std::shared_ptr<ILevelUpgradeHost> ILevelUpgradeHost::install(std::shared_ptr<ILevelUpgradeHost> host)
{
    auto previous = std::move(currentLevelUpgradeHost());
    currentLevelUpgradeHost() = std::move(host);
    return previous;
}

} // namespace tessaly
