#pragma once

namespace tessaly {

class ActionManager;

// Every action the game runs by class name: the gateway's, the shell's start-up action and the
// start-up loads of the later subsystems.
void registerAppActions(ActionManager& manager);

} // namespace tessaly
