#pragma once

namespace tessaly {

class ScriptPlayer;

// Script steps of the social popup's leaderboard tab (open it with `social open 16`).
//   leaderboard recommended|global      presses the global board's list button
//   leaderboard visit friends|global ROW  presses the visit button of row ROW (from 0)
//   state leaderboard                   both boards' rows: uid, medal or rank, likes text, level
//                                       text and whether the visit button shows
class LeaderboardSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
