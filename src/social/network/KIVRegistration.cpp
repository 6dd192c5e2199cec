#include "social/network/KIVRegistration.h"

#include "social/network/KIVProviderRegistry.h"

namespace tessaly {

void registerSocialProviders(KIVProviderRegistry&)
{
    // The network providers (Facebook, the address books, OpenFeint, Game Center) register here as
    // they land; until then every provider bit selects nothing.
}

} // namespace tessaly
