#include "store/StoreStartup.h"
#include "store/StoreSession.h"

#include "shell/ViewManager.h"
#include "store/ABTestDataLoadAction.h"
#include "store/AppStorePurchaseAction.h"
#include "store/DailyBonusCountAction.h"
#include "store/DailyBonusVO.h"
#include "store/FeaturedItemVO.h"
#include "store/GetNewsPaperDataAction.h"
#include "store/LevelUpPopup.h"
#include "store/MonetizationView.h"
#include "store/MoreGamesViewController.h"
#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"
#include "store/NotEnoughEnergyPopUp.h"
#include "store/ProductIDCollection.h"
#include "store/ShareAppPopUp.h"
#include "store/UseEnergyCansAction.h"
#include "store/XPromoGetOffersAction.h"

#include "amf/RecordRegistry.h"
#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"

namespace tessaly {

std::shared_ptr<IStoreStartup> IStoreStartup::sharedInstance()
{
    return StoreSession::current().startup();
}

void StoreStartup::loadNewsPaperData()
{
    NewsPaperManager::sharedInstance()->loadNewsPaperData();
}

void StoreStartup::loadProductIds()
{
    ++m_productListLoads;
    ProductIDCollection::sharedInstance()->loadProductIds();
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
    manager.registerPopupClass(
        NotEnoughEnergyPopUp::kClassName, [] { return std::make_shared<NotEnoughEnergyPopUp>(); });
    manager.registerPopupClass(MonetizationView::kClassName, [] { return std::make_shared<MonetizationView>(); });
    manager.registerPopupClass(
        MoreGamesViewController::kClassName, [] { return std::make_shared<MoreGamesViewController>(); });
    manager.registerPopupClass(ShareAppPopUp::kClassName, [] { return std::make_shared<ShareAppPopUp>(); });
    manager.registerPopupClass(NewsPaperController::kClassName, [] { return std::make_shared<NewsPaperController>(); });
    // The congratulation on a new level.
    manager.registerPopupClass(LevelUpPopup::kClassName, [] { return std::make_shared<LevelUpPopup>(); });
}

void registerStoreRecords(RecordRegistry& registry)
{
    registry.add<DailyBonusVO>(DailyBonusVO::kClassName);
    registry.add<FeaturedItemVO>(FeaturedItemVO::kClassName);
}

} // namespace tessaly
