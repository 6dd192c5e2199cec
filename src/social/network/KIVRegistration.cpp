#include "social/network/KIVRegistration.h"

#include "social/network/KIV.h"
#include "social/network/KIVFacebookProvider.h"
#include "social/network/KIVProviderRegistry.h"

namespace tessaly {

void registerSocialProviders(KIVProviderRegistry& registry)
{
    // The address books, OpenFeint and Game Center register here as they land; until then their
    // bits select nothing.
    registry.add<KIVFacebookProvider>(KIV::kFacebook);
}

} // namespace tessaly
