/*
 * Ties four popup class names to factories on the given view manager, so a popup can be created
 * from its name alone.
 */
#include "store/OfferRegistration.h"

#include "shell/ViewManager.h"
#include "store/ChapterUnlockedPopup.h"
#include "store/NeedMoreCrystalPopup.h"
#include "store/TimeCrystalExpiredPopup.h"
#include "store/TimeCrystalLockedScenePopup.h"

namespace tessaly {

// Each factory makes a new popup per call and captures nothing, so it may be kept after this
// function returns.
void registerOfferPopups(ViewManager& manager)
{
    manager.registerPopupClass(
        NeedMoreCrystalPopup::kClassName, [] { return std::make_shared<NeedMoreCrystalPopup>(); });
    manager.registerPopupClass(
        TimeCrystalLockedScenePopup::kClassName, [] { return std::make_shared<TimeCrystalLockedScenePopup>(); });
    manager.registerPopupClass(
        TimeCrystalExpiredPopup::kClassName, [] { return std::make_shared<TimeCrystalExpiredPopup>(); });
    manager.registerPopupClass(
        ChapterUnlockedPopup::kClassName, [] { return std::make_shared<ChapterUnlockedPopup>(); });
}

} // namespace tessaly
