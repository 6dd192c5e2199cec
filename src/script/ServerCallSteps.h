#pragma once

namespace tessaly {

class ScriptStepRegistry;

// "server-calls COMMAND": prints, one JSON line each, every call of the command that has reached
// the local server so far, with its arguments, oldest first.
class ServerCallSteps {
public:
    static void registerSteps(ScriptStepRegistry& registry);
};

} // namespace tessaly
