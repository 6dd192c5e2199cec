/*
 * Registers two action types with the given manager, each under its own kClassName, so the key and
 * the type come from the same class.
 */
#include "app/AppDelegateRegistration.h"

#include "app/startup/LoadInitialResources.h"
#include "app/startup/RegisterDeviceTokenAction.h"
#include "server/actionInterface/ActionManager.h"

namespace tessaly {

void registerApplicationActions(ActionManager& manager)
{
    manager.registerAction<LoadInitialResources>(LoadInitialResources::kClassName);
    manager.registerAction<RegisterDeviceTokenAction>(RegisterDeviceTokenAction::kClassName);
}

} // namespace tessaly
