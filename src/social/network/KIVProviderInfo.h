#pragma once

#include <string>

namespace tessaly {

// What a provider is and can do, made by its getInfo().
class KIVProviderInfo {
public:
    // The provider's bit (16 until it says).
    int provider = 16;
    // "Facebook", "Address Book", "OpenFeint" or "GameCenter".
    std::string providerName;
    // Capability mask (KIV::kCap...).
    int caps = 0;
};

} // namespace tessaly
