/*
 * Hands the view manager one factory for each of three tutorial popups, keyed by that popup
 * class's own name constant; a factory builds a new popup at every call.
 */
#include "quests/TutorialPopupRegistration.h"

#include "quests/GardenNamePopup.h"
#include "quests/UnlockHintPopup.h"
#include "quests/WelcomePopUp.h"
#include "shell/ViewManager.h"

namespace tessaly {

void registerTutorialPopups(ViewManager& manager)
{
    manager.registerPopupClass(WelcomePopUp::kClassName, [] { return std::make_shared<WelcomePopUp>(); });
    manager.registerPopupClass(GardenNamePopup::kClassName, [] { return std::make_shared<GardenNamePopup>(); });
    manager.registerPopupClass(UnlockHintPopup::kClassName, [] { return std::make_shared<UnlockHintPopup>(); });
}

} // namespace tessaly
