#include "store/IOfferHost.h"

#include <utility>

namespace tessaly {

namespace {

std::shared_ptr<IOfferHost>& offerHostSlot()
{
    static std::shared_ptr<IOfferHost> host;
    return host;
}

} // namespace

std::shared_ptr<IOfferHost> IOfferHost::installed()
{
    return offerHostSlot();
}

std::shared_ptr<IOfferHost> IOfferHost::install(std::shared_ptr<IOfferHost> host)
{
    return std::exchange(offerHostSlot(), std::move(host));
}

} // namespace tessaly
