#include "store/StoreRegistration.h"

#include "amf/RecordRegistry.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/ViewManager.h"
#include "store/ABTestDataLoadAction.h"
#include "store/AppStorePurchaseAction.h"
#include "store/ChapterUnlockedPopup.h"
#include "store/DailyBonusCountAction.h"
#include "store/DailyBonusVO.h"
#include "store/FeaturedItemVO.h"
#include "store/GetNewsPaperDataAction.h"
#include "store/LevelUpPopup.h"
#include "store/MonetizationView.h"
#include "store/MoreGamesViewController.h"
#include "store/NeedMoreCrystalPopup.h"
#include "store/NewsPaperController.h"
#include "store/NotEnoughEnergyPopUp.h"
#include "store/ShareAppPopUp.h"
#include "store/TimeCrystalLockedScenePopup.h"
#include "store/UseEnergyCansAction.h"
#include "store/XPromoGetOffersAction.h"

namespace tessaly {

void registerStoreRecords(RecordRegistry& registry)
{
    registry.add<DailyBonusVO>(DailyBonusVO::kClassName);
    registry.add<FeaturedItemVO>(FeaturedItemVO::kClassName);
}

void registerStoreActions(ActionManager& manager)
{
    manager.registerAction<GetNewsPaperDataAction>(GetNewsPaperDataAction::kClassName);
    manager.registerAction<ABTestDataLoadAction>(ABTestDataLoadAction::kClassName);
    manager.registerAction<AppStorePurchaseAction>(AppStorePurchaseAction::kClassName);
    manager.registerAction<UseEnergyCansAction>(UseEnergyCansAction::kClassName);
    manager.registerAction<XPromoGetOffersAction>(XPromoGetOffersAction::kClassName);
    manager.registerAction<XPromoClickedAction>(XPromoClickedAction::kClassName);

    // The daily bonus's collect call.
    manager.registerAction<DailyBonusCountAction>(DailyBonusCountAction::kClassName);
}

void registerStorePopups(ViewManager& manager)
{
    manager.registerPopupTypes<NotEnoughEnergyPopUp, MonetizationView, MoreGamesViewController, ShareAppPopUp,
        NewsPaperController, LevelUpPopup, NeedMoreCrystalPopup, TimeCrystalLockedScenePopup, ChapterUnlockedPopup>();
}

} // namespace tessaly
