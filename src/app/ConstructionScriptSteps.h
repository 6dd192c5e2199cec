#pragma once

namespace tessaly {

class ScriptPlayer;

// Construction timers' steps of the script player:
//   construction-wait DID [within S]   lets game time run until the tap-to-finish shows over the
//                                      newest building of that did and prints the tick it came at
//   construction-tap DID               taps that tap-to-finish
class ConstructionScriptSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
