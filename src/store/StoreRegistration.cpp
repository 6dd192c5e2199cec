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
    manager.registerPopupClass(
        NotEnoughEnergyPopUp::kClassName, [] { return std::make_shared<NotEnoughEnergyPopUp>(); });
    manager.registerPopupClass(MonetizationView::kClassName, [] { return std::make_shared<MonetizationView>(); });
    manager.registerPopupClass(
        MoreGamesViewController::kClassName, [] { return std::make_shared<MoreGamesViewController>(); });
    manager.registerPopupClass(ShareAppPopUp::kClassName, [] { return std::make_shared<ShareAppPopUp>(); });
    manager.registerPopupClass(NewsPaperController::kClassName, [] { return std::make_shared<NewsPaperController>(); });
    // The congratulation on a new level.
    manager.registerPopupClass(LevelUpPopup::kClassName, [] { return std::make_shared<LevelUpPopup>(); });
    manager.registerPopupClass(
        NeedMoreCrystalPopup::kClassName, [] { return std::make_shared<NeedMoreCrystalPopup>(); });
    manager.registerPopupClass(
        TimeCrystalLockedScenePopup::kClassName, [] { return std::make_shared<TimeCrystalLockedScenePopup>(); });
    manager.registerPopupClass(
        ChapterUnlockedPopup::kClassName, [] { return std::make_shared<ChapterUnlockedPopup>(); });
}

} // namespace tessaly
