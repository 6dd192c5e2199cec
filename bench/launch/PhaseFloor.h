#pragma once

#include <memory>

namespace tessaly::bench {

// The start-up phase machine on its own: the real start-up action with jobs that end at once
// (each completion on the next turn of the loop). Its time to the end is the floor under any
// launch, whatever the jobs do.
class PhaseFloor {
public:
    // Runs the action on the current main loop (a system clock) and answers the real seconds it
    // took, or a negative number when it did not end within `timeoutSeconds`.
    static double run(double timeoutSeconds = 30);
};

} // namespace tessaly::bench
