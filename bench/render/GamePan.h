#pragma once

namespace tessaly::bench {

// The whole game panning its garden: two copies of this program, each running the client in
// process against its own local server, one on a garden of 8 buildings and one on 4,000, both on
// the ground a player's garden grows to. They take frames in turns at this program's word, so a
// burst of other load slows both alike.

// The flag that makes this program such a copy (argv[1]), followed by the buildings and the two
// descriptors it reads its orders from and writes its figures to.
inline constexpr const char* kGamePanChildFlag = "--game-pan-child";
int runGamePanChild(int argc, char** argv);

// Starts both copies, prints the start's garden phase of each and the panning frames' medians
// beside their goals. Answers false when a copy could not start its garden (said on stderr).
bool printGamePan(int rounds);
// The garden a player pans, alone (printGamePan ends with it).
bool printPlayerPan();

} // namespace tessaly::bench
