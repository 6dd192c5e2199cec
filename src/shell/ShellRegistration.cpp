#include "shell/ShellRegistration.h"

#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "shell/popups/SentToInventory.h"

namespace tessaly {

void registerShellPopups(ViewManager& manager)
{
    manager.registerPopupClass(GenericPopUp::kClassName, [] { return std::make_shared<GenericPopUp>(); });
    manager.registerPopupClass(
        NotEnoughGoldSilverPopUp::kClassName, [] { return std::make_shared<NotEnoughGoldSilverPopUp>(); });
    manager.registerPopupClass(SentToInventory::kClassName, [] { return std::make_shared<SentToInventory>(); });
}

} // namespace tessaly
