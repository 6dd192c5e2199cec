/*
 * Reads the level-up host from the store session's parts anew on each call.
 */
#include "store/ILevelUpHost.h"

#include "store/StoreSession.h"

namespace tessaly {

std::shared_ptr<ILevelUpHost> ILevelUpHost::installed()
{
    return StoreSession::answer([](StoreSession& store) { return store.parts().levelUpHost; });
}

} // namespace tessaly
