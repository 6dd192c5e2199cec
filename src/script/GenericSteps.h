#pragma once

namespace tessaly {

class ScriptContext;
class ScriptStepRegistry;

// The steps every script has, against the view tree, the run loop, the notification centre and
// the local server (touches in TouchSteps, the server in ServerSteps; registered here together):
//   wait notification NAME [within S]     wait view|gone SELECTOR [within S]
//   wait state PATH VALUE [within S]
//   expect view|no-view SELECTOR          expect notification NAME [count N]
//   expect state PATH VALUE                tap SELECTOR|X,Y [taps N]
//   drag FROM TO [steps N] [seconds S]    pinch SELECTOR|X,Y FROM_SPREAD TO_SPREAD [steps N] [seconds S]
//   press SELECTOR                        advance SECONDS
//   post NAME                             screenshot FILE
//   state [NAME]                          server clock SECONDS|real
//   server fault JSON                     server clear-faults
//   server release [N|all]                server held N [within S]
//   server commands NAME...
class GenericSteps {
public:
    static void registerSteps(ScriptStepRegistry& registry);
    // The state every run prints: "time" (the clock) and "screen" (what is shown on top).
    static void installState(ScriptContext& context);
};

} // namespace tessaly
