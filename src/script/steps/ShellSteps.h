#pragma once

namespace tessaly {

class ScriptPlayer;

// Script steps that raise the small effects on demand, for pictures and replays:
//   splash FRACTION|off                           the loading screen over everything, its bar at FRACTION
//   award TEXT X,Z [type N] [icon N] [at garden|screen]   queues an award effect for the next frame
class ShellSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
