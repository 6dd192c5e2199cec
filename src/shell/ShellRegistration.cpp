/*
 * Gives the view manager the types of three shell popups, so that it can make them when asked by
 * class name.
 */
#include "shell/ShellRegistration.h"

#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "shell/popups/SentToInventory.h"

namespace tessaly {

void registerShellPopups(ViewManager& manager)
{
    manager.registerPopupTypes<GenericPopUp, NotEnoughGoldSilverPopUp, SentToInventory>();
}

} // namespace tessaly
