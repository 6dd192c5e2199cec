#pragma once

namespace tessaly {

class ActionManager;

// The application's own actions by class name: the start-up's resource load and the device
// token's registration with the server.
void registerApplicationActions(ActionManager& manager);

} // namespace tessaly
