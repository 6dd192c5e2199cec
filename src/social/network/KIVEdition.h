#pragma once

#include <string>

namespace tessaly {

class GameRulesVO;

// Which networks an edition of the game offers, as a provider mask: the network switches the
// rules record's client rule sets for the language folder and the device. Asking the facade about
// a network the edition leaves out still creates its provider, which starts nothing.
class KIVEdition {
public:
    static int allowedProviders(const GameRulesVO& rules);
    // The mask of a record whose client rule ran for this folder and device.
    static int allowedProviders(const std::string& languageFolder, bool isPadDevice, bool isLowResolutionPhone);
};

} // namespace tessaly
