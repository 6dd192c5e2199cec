#include "store/ILevelUpHost.h"

#include "store/StoreSession.h"

namespace tessaly {

std::shared_ptr<ILevelUpHost> ILevelUpHost::installed()
{
    return StoreSession::current().parts().levelUpHost;
}

} // namespace tessaly
