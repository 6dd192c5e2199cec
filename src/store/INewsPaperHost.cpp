/*
 * Reads the newspaper host from the store session's parts anew on each call.
 */
#include "store/INewsPaperHost.h"

#include "store/StoreSession.h"

namespace tessaly {

std::shared_ptr<INewsPaperHost> INewsPaperHost::installed()
{
    return StoreSession::answer([](StoreSession& store) { return store.parts().newsPaperHost; });
}

} // namespace tessaly
