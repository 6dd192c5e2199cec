#pragma once

namespace tessaly {

class ScriptPlayer;

// Script steps for the developer scene viewer:
//   viewer-base PATH     saves the local server's PATH as the viewer's base address, as the
//                        configuration screen does ("/cdn/scenes" lists the demo scenes)
//   viewer-scene NAME    opens the named scene of the list, as picking its row does, and waits
//                        until its load has ended (the clock standing still; real time only
//                        guards a hang)
class DevToolSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
