/*
 * Gives the registry a factory for five provider bits; no provider is constructed until create()
 * is called for its bit.
 */
#include "social/network/KIVRegistration.h"

#include "social/network/KIV.h"
#include "social/network/KIVAddressBookProvider.h"
#include "social/network/KIVFacebookProvider.h"
#include "social/network/KIVGameCenterProvider.h"
#include "social/network/KIVOpenFeintProvider.h"
#include "social/network/KIVProviderRegistry.h"

namespace tessaly {

void registerSocialProviders(KIVProviderRegistry& registry)
{
    // add() overwrites the factory of a bit already present, so two classes must not share one.
    registry.add<KIVAddressBookProvider>(KIV::kAddressBook);
    registry.add<KIVAddressBook2Provider>(KIV::kAddressBook2);
    registry.add<KIVFacebookProvider>(KIV::kFacebook);
    registry.add<KIVOpenFeintProvider>(KIV::kOpenFeint);
    registry.add<KIVGameCenterProvider>(KIV::kGameCenter);
}

} // namespace tessaly
