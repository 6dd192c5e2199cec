#include "store/ILevelUpHost.h"

#include <utility>

namespace tessaly {

namespace {

std::shared_ptr<ILevelUpHost>& levelUpHostSlot()
{
    static std::shared_ptr<ILevelUpHost> host;
    return host;
}

} // namespace

std::shared_ptr<ILevelUpHost> ILevelUpHost::installed()
{
    return levelUpHostSlot();
}

std::shared_ptr<ILevelUpHost> ILevelUpHost::install(std::shared_ptr<ILevelUpHost> host)
{
    return std::exchange(levelUpHostSlot(), std::move(host));
}

} // namespace tessaly
