#pragma once

namespace tessaly {

class ScriptPlayer;

// The crystal and chapter offers' member of "state" (the player's crystals, gold and silver, the
// crystal popup's tiers, the locked-scene popup, the offer page in view and the unlocked popup)
// and their steps:
//   offers tier N          press the crystal popup's tier N (1 to 3)
//   offers buy | offers play   the offer page's buy button, the unlocked popup's play button
class OfferSteps {
public:
    static constexpr const char* kStateName = "offers";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
