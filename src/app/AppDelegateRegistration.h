#pragma once

namespace tessaly {

class ActionManager;

// The actions the application delegate runs by name (RegisterDeviceTokenAction).
void registerAppDelegateActions(ActionManager& manager);

} // namespace tessaly
