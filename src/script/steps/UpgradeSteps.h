#pragma once

namespace tessaly {

class ScriptPlayer;

// Building upgrades: "upgrade DID" opens the upgrade popup of the first placed piece of that
// definition as the edit popover does; "upgrade buy ROW silver|gold" buys one unit for the
// popup's ROW-th tile (from 1, in display order); "upgrade send" presses the plain or the instant
// upgrade. Each waits until its call has been answered. The member "upgrade" of "state": the
// open popup's stage, its rows (held, need, cost, shown controls), the gold amount and the button.
class UpgradeSteps {
public:
    static constexpr const char* kStateName = "upgrade";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
