#pragma once

namespace tessaly {

class ScriptStepRegistry;

// Fingers on the screen, through hit-testing and the real gesture recognisers:
//   tap SELECTOR|X,Y [taps N] [apart S]
//   drag SELECTOR|X,Y SELECTOR|X,Y [steps N] [seconds S]
//   pinch SELECTOR|X,Y FROM_SPREAD TO_SPREAD [steps N] [seconds S]
//   press SELECTOR (a control's action without a finger)
class TouchSteps {
public:
    static void registerSteps(ScriptStepRegistry& registry);
};

} // namespace tessaly
