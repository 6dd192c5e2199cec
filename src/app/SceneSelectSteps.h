#pragma once

namespace tessaly {

class ScriptPlayer;

// Scene selection driven from outside:
//   select-panel [STID]      the coordinator opens the selection (on that chapter when given)
// and the member "sceneSelect" of "state" (tab, page, pages, the open unlock popups). Tabs,
// tiles ("tile-MID", "tilePlay-MID") and popup buttons are tapped by their ids with "tap id:...".
class SceneSelectSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
