#pragma once

namespace tessaly {

class ScriptStepRegistry;

// The local server through its control endpoint, refused unless the environment is "local":
//   server clock SECONDS|real       server fault JSON       server clear-faults
//   server release [N|all]          server held N [within S]
//   server commands NAME... (each reached the server once, in this order)
//   server player NAME       (the server's player seeded anew from the content's players/NAME.json)
class ServerSteps {
public:
    static void registerSteps(ScriptStepRegistry& registry);
};

} // namespace tessaly
