#pragma once

namespace tessaly {

class ActionManager;
class ViewManager;

// Every action the game runs by class name: the gateway's, the shell's start-up action and the
// start-up loads of the later subsystems.
void registerAppActions(ActionManager& manager);

} // namespace tessaly

namespace tessaly {

// Every popup class the view manager opens by name that exists so far.
void registerAppPopups(ViewManager& manager);

} // namespace tessaly
