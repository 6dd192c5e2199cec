#include "store/IDailyBonusPostHost.h"

#include <utility>

namespace tessaly {

namespace {

std::shared_ptr<IDailyBonusPostHost>& dailyBonusPostHostSlot()
{
    static std::shared_ptr<IDailyBonusPostHost> host;
    return host;
}

} // namespace

std::shared_ptr<IDailyBonusPostHost> IDailyBonusPostHost::installed()
{
    return dailyBonusPostHostSlot();
}

std::shared_ptr<IDailyBonusPostHost> IDailyBonusPostHost::install(std::shared_ptr<IDailyBonusPostHost> host)
{
    return std::exchange(dailyBonusPostHostSlot(), std::move(host));
}

} // namespace tessaly
