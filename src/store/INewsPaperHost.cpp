#include "store/INewsPaperHost.h"

#include "store/StoreSession.h"

namespace tessaly {

std::shared_ptr<INewsPaperHost> INewsPaperHost::installed()
{
    return StoreSession::current().parts().newsPaperHost;
}

} // namespace tessaly
