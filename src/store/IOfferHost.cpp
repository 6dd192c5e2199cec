/*
 * Reads the offer host from the store session's parts anew on each call.
 */
#include "store/IOfferHost.h"

#include "store/StoreSession.h"

namespace tessaly {

std::shared_ptr<IOfferHost> IOfferHost::installed()
{
    return StoreSession::answer([](StoreSession& store) { return store.parts().offerHost; });
}

} // namespace tessaly
