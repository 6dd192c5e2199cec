#pragma once

namespace tessaly {

// The garden's top and bottom bars are not in the game yet. What the garden, the placement and
// the scene coordinator ask of them comes here, a trace line each, so the bars join in one place.
class GardenBars {
public:
    // The top bar's reputation label and bar, then its gain overlay.
    static void updateReputation();
    // The top bar's overlay of the reputation the buildings under construction will bring.
    static void updateReputationGainWithAddedValue();
    static void showBottomHud();
    static void hideBottomHud();
    // Both bars back over the garden after a scene.
    static void showGardenBars();
};

} // namespace tessaly
