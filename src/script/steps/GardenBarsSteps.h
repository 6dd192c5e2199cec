#pragma once

namespace tessaly {

class ScriptPlayer;

// The garden bars' member of "state": energy and its maximum, the regeneration countdown, the
// energy offer, every label of the top bar, its three fills and the reputation overlay, and the
// bottom bar's badge, layout (home or visiting) and the drawer's remembered tab and row. Buttons
// are tapped with "tap id:...", as a finger does.
class GardenBarsSteps {
public:
    static constexpr const char* kStateName = "hud";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
