#pragma once

namespace tessaly {

class ScriptPlayer;

// The hints of a running scene play driven from outside:
//   hint player LEVEL STOCK        the local player at that level with STOCK of every hint tool
//   hint basic|goggles|thermo|flash  a tap on that hint button (fails when nothing starts)
//   hint move                      the running lens or thermometer onto the first sought clip
//   hint shop 1|2|3                the buy button of that tool
// and the member "hints" of "state" (running, charged, the tool counts).
//
// Scene selection:
//   select-panel [STID]            the coordinator opens the selection, on that chapter when given
// and the member "sceneSelect" of "state" (tab, page, pages).
class HogPlaySteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
