#pragma once

namespace tessaly {

class KIVProviderRegistry;

// The provider classes of the game's networks, each under its bit. A bit left out selects no
// provider: every operation through it answers as if the network could not.
void registerSocialProviders(KIVProviderRegistry& registry);

} // namespace tessaly
