#pragma once

namespace tessaly {

class ScriptPlayer;

// The ads' member of "state" (the A/B record, whether the coordinator made its ad wrapper, whether
// an ad is precached, how many were shown, the card on screen) and its step:
//   ad next loaded|failed|throttled   the ad client's next load
//   promo more-games | promo sponsor  open the more-games panel (as the top bar's button does) or
//                                     the sponsor screen (which the game itself never opens)
class AdSteps {
public:
    static constexpr const char* kStateName = "ads";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
