#include "store/StoreStartup.h"

#include "shell/ViewManager.h"
#include "store/ABTestDataLoadAction.h"
#include "store/AppStorePurchaseAction.h"
#include "store/DailyBonusCountAction.h"
#include "store/MonetizationView.h"
#include "store/MoreGamesViewController.h"
#include "store/NotEnoughEnergyPopUp.h"
#include "store/ProductIDCollection.h"
#include "store/ShareAppPopUp.h"
#include "store/UseEnergyCansAction.h"
#include "store/XPromoGetOffersAction.h"

#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/StartupCommandAction.h"

namespace tessaly {

namespace {

std::shared_ptr<IStoreStartup>& sharedSlot()
{
    static std::shared_ptr<IStoreStartup> instance;
    return instance;
}

} // namespace

std::shared_ptr<IStoreStartup> IStoreStartup::sharedInstance()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<StoreStartup>();
    return slot;
}

std::shared_ptr<IStoreStartup> IStoreStartup::install(std::shared_ptr<IStoreStartup> instance)
{
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(instance);
    return previous;
}

void StoreStartup::loadNewsPaperData()
{
    m_runner->run(kGetNewsPaperDataActionId, { kGetNewsPaperDataAction, Value(), false, {} });
}

void StoreStartup::loadProductIds()
{
    ++m_productListLoads;
    ProductIDCollection::sharedInstance()->loadProductIds();
}

void registerStoreActions(ActionManager& manager)
{
    manager.registerAction(StoreStartup::kGetNewsPaperDataAction, [] {
        return std::make_shared<StartupCommandAction>(StoreStartup::kGetNewsPaperDataActionCommand, Value::array());
    });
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
}

} // namespace tessaly
