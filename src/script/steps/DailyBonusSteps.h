#pragma once

#include "foundation/Value.h"

namespace tessaly {

class ScriptPlayer;

// The open newspaper's daily bonus and featured strip: the member "dailyBonus" of "state" (the
// streak, whether a day is ready, each day's status, title, amount and button, the collect
// overlay, and the featured rows in order with the side each card shows) and the steps
//   daily-bonus collect N      press the collect button of day N (1 to 5)
//   featured flip ROW | buy ROW    press the info or buy button of a featured row: its number
//                                  (from 0), or "decoration" or "scene" for the first of its kind
class DailyBonusSteps {
public:
    static constexpr const char* kStateName = "dailyBonus";

    static void attach(ScriptPlayer& player);
    // The member "dailyBonus" of "state": also what the newspaper's own state may show of its strips.
    static Value state();
};

} // namespace tessaly
