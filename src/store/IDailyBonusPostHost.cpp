/*
 * Takes the host from the store session's parts on each call and keeps no copy.
 */
#include "store/IDailyBonusPostHost.h"

#include "store/StoreSession.h"

namespace tessaly {

std::shared_ptr<IDailyBonusPostHost> IDailyBonusPostHost::installed()
{
    return StoreSession::answer([](StoreSession& store) { return store.parts().dailyBonusPostHost; });
}

} // namespace tessaly
