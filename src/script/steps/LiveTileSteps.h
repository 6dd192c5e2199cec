#pragma once

namespace tessaly {

class ScriptPlayer;

// The live invite tile on the garden: the member "livetile" of "state" shows whether the tile
// is visible, the kind tried last, the record drawn (the person's id or the game's title under
// "data"), the tile as drawn (name, button text and state, tick, incentive text and icon,
// picture), its frame, "lastTime", the login and cross-promotion indexes and the keys of the
// people still to offer. Its button is `tap liveTile.invite`.
class LiveTileSteps {
public:
    static constexpr const char* kStateName = "livetile";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
