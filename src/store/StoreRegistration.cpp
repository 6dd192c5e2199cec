#include "store/StoreRegistration.h"

#include "amf/RecordRegistry.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/ViewManager.h"
#include "store/ABTestDataLoadAction.h"
#include "store/ChapterUnlockedPopup.h"
#include "store/DailyBonusCountAction.h"
#include "store/DailyBonusVO.h"
#include "store/FeaturedItemVO.h"
#include "store/LevelUpPopup.h"
#include "store/MonetizationView.h"
#include "store/MoreGamesViewController.h"
#include "store/NeedMoreCrystalPopup.h"
#include "store/NewsPaperController.h"
#include "store/NotEnoughEnergyPopUp.h"
#include "store/ShareAppPopUp.h"
#include "store/TimeCrystalLockedScenePopup.h"

namespace tessaly {

void registerStoreRecords(RecordRegistry& registry)
{
    registry.add<DailyBonusVO>(DailyBonusVO::kClassName);
    registry.add<FeaturedItemVO>(FeaturedItemVO::kClassName);
}

void registerStoreActions(ActionManager& manager)
{
    // Only what is started by a name: the scenes' start-up names the first and the settings' cheat
    // the daily bonus's collect call (neither may include the store). The store's own calls start
    // their classes.
    manager.registerAction<ABTestDataLoadAction>(ABTestDataLoadAction::kClassName);
    manager.registerAction<DailyBonusCountAction>(DailyBonusCountAction::kClassName);
}

void registerStorePopups(ViewManager& manager)
{
    manager.registerPopupTypes<NotEnoughEnergyPopUp, MonetizationView, MoreGamesViewController, ShareAppPopUp,
        NewsPaperController, LevelUpPopup, NeedMoreCrystalPopup, TimeCrystalLockedScenePopup, ChapterUnlockedPopup>();
}

} // namespace tessaly
