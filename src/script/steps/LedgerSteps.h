#pragma once

namespace tessaly {

class ScriptPlayer;

// "ledger [NAME]": the figures the garden's top bar shows (gold, silver, energy, experience,
// level, reputation), the player's energy maximum, hint tools (goggles, thermometer, flash) and
// time crystals, and the scene a launch would offer as unfinished with its owner, side by side
// with the local server's record of the player; printed as the member "ledger" of a state line,
// and the step fails naming every figure the two disagree on. A script checks with it after each stage that what the
// player was shown is what the server holds.
class LedgerSteps {
public:
    static constexpr const char* kStepName = "ledger";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
