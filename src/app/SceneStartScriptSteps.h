#pragma once

namespace tessaly {

class ScriptPlayer;

// The scene coordinator's garden side as script steps:
//   scene-unlock-popup unlocked|finish   opens the new-scene popup over the garden for the first
//                                        locked missions (two for "unlocked", one with the offer to
//                                        finish every construction for "finish"); nothing unlocks
//   finish-all-offer                     opens the offer to finish every construction for gold
//   finish-all                           buys the finish of every running construction
//   drawer-open TAB / drawer-close       the building drawer
// and the state "drawer" ({"visible", "tab"}).
class SceneStartScriptSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
