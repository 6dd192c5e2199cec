#include "app/AppDelegateRegistration.h"

#include "app/startup/RegisterDeviceTokenAction.h"
#include "server/actionInterface/ActionManager.h"

namespace tessaly {

void registerAppDelegateActions(ActionManager& manager)
{
    manager.registerAction<RegisterDeviceTokenAction>(RegisterDeviceTokenAction::kClassName);
}

} // namespace tessaly
