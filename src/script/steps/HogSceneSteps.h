#pragma once

#include "foundation/Result.h"

#include <string>

namespace tessaly {

class ScriptPlayer;

// A hidden-object scene driven from outside:
//   play-scene MID           the developer console's scene start for a mission id
//   scene-wait loading|playing|garden [within S]
//   tap-clip NAME            a finger on the drawn centre of the touchable clip of that object name
// and the member "scene" of "state" (mission, mode, taps the mode heard, loading, view mode).
//
// The scene coordinator's garden side:
//   scene-unlock-popup unlocked|finish   opens the new-scene popup over the garden for the first
//                                        locked missions (two for "unlocked", one with the offer to
//                                        finish every construction for "finish"); nothing unlocks
//   finish-all-offer                     opens the offer to finish every construction for gold
//   finish-all                           buys the finish of every running construction
//   drawer-open TAB / drawer-close       the building drawer
// and the state "drawer" ({"visible", "tab"}).
class HogSceneSteps {
public:
    static void attach(ScriptPlayer& player);
    // The console's "playScene" with the mission's name; fails for an unknown mission.
    static Status playScene(const std::string& missionId);
    // A blitz round of the mission in the garden of the neighbour with that user id.
    static Status playBlitz(const std::string& missionId, const std::string& friendUserId);
};

} // namespace tessaly
