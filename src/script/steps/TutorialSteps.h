#pragma once

namespace tessaly {

class ScriptPlayer;

// The first-run tutorial: "tutorial-wait STEP [within S]" waits until the step machine has shown
// that step, "tutorial-post STEP MODE" posts the step notification as a feature does; the member "tutorial" of "state"
// gives the step, the flags, the views up with their dictionaries, whether the overlay handles touches, and the stages
// saved.
class TutorialSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
