#pragma once

namespace tessaly {

class ScriptPlayer;

// The garden's steps of the script player: touches at grid cells through the real recognisers,
// a building drawer's mode start by did, a button of the edit popovers by outlet, and the garden's
// member of "state" (mode, popovers, selection, preview, balances, placed list and inventory).
//
//   garden-mode create|inventory DID [STAGE]    garden-mode edit
//   garden-tap X Z      garden-drag X Z TO_X TO_Z      garden-pinch X Z FROM_SPREAD TO_SPREAD
//   garden-drag preview TO_X TO_Z      grabs the placement preview wherever it starts
//   garden-press placement.flipButton|edit.sellButton|bar.homeButton|sell.sellButton|...
//
// Construction timers:
//   construction-wait DID [within S]   lets game time run until the tap-to-finish shows over the
//                                      newest building of that did and prints the tick it came at
//   construction-tap DID               taps that tap-to-finish
class GardenSteps {
public:
    static constexpr const char* kStateName = "garden";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
