#pragma once

namespace tessaly {

class ScriptPlayer;

// The building drawer's member of "state" (its tab, its rows with definition, count, stage,
// caption, price and locks, both notices, and the bottom bar's remembered row and tab), and
// "drawer-tile N buy|flip", which presses a row's buy button or turns its card.
class DrawerSteps {
public:
    static constexpr const char* kStateName = "drawer";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
