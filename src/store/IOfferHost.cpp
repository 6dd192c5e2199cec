#include "store/IOfferHost.h"

#include "store/StoreSession.h"

namespace tessaly {

std::shared_ptr<IOfferHost> IOfferHost::installed()
{
    return StoreSession::current().parts().offerHost;
}

} // namespace tessaly
