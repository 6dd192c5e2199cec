#include "store/IDailyBonusPostHost.h"

#include "store/StoreSession.h"

namespace tessaly {

std::shared_ptr<IDailyBonusPostHost> IDailyBonusPostHost::installed()
{
    return StoreSession::current().parts().dailyBonusPostHost;
}

} // namespace tessaly
