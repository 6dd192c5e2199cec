#include "garden/GardenRegistration.h"

#include "amf/RecordRegistry.h"
#include "garden/hud/LevelUpgradePopup.h"
#include "garden/hud/MaterialActions.h"
#include "garden/hud/MaterialGiftPopup.h"
#include "garden/hud/MaterialTileView.h"
#include "garden/hud/SetGardenInfoAction.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "garden/world/BuildUserGarden.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "garden/world/GardenReloadAction.h"
#include "garden/world/HOGMuseumDecorateDataAction.h"
#include "garden/world/ISOLoadDecorationDataAction.h"
#include "garden/world/InstantFinishWonderAction.h"
#include "garden/world/LoadGateandFence.h"
#include "garden/world/MuseumConfigUpdateVO.h"
#include "garden/world/MuseumResultUpdateVO.h"
#include "garden/world/MuseumUpgradeDecoration.h"
#include "garden/world/UpgradeVO.h"
#include "garden/world/WonderStageVO.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseGridTileView.h"

namespace tessaly {

void registerGardenRecords(RecordRegistry& registry)
{
    registry.add<MuseumConfigUpdateVO>(MuseumConfigUpdateVO::kClassName);
    registry.add<MuseumResultUpdateVO>(MuseumResultUpdateVO::kClassName);
    registry.add<UpgradeVO>(UpgradeVO::kClassName);
    registry.add<WonderStageVO>(WonderStageVO::kClassName);
}

void registerGardenActions(ActionManager& manager)
{
    manager.registerAction<BuildUserGarden>(BuildUserGarden::kClassName);
    manager.registerAction<LoadGateandFence>(LoadGateandFence::kClassName);
    manager.registerAction<HOGMuseumDecorateDataAction>(HOGMuseumDecorateDataAction::kClassName);
    manager.registerAction<ISOLoadDecorationDataAction>(ISOLoadDecorationDataAction::kClassName);
    manager.registerAction<MuseumUpgradeDecoration>(MuseumUpgradeDecoration::kClassName);
    manager.registerAction<InstantFinishWonderAction>(InstantFinishWonderAction::kClassName);
    manager.registerAction<GardenReloadAction>(GardenReloadAction::kClassName);
    manager.registerAction<SetGardenInfoAction>(SetGardenInfoAction::kClassName);
    manager.registerAction<GetMaterialsAction>(GetMaterialsAction::kClassName);
    manager.registerAction<GetNonPlaceableInventoryAction>(GetNonPlaceableInventoryAction::kClassName);
    manager.registerAction<UpgradeStageAction>(UpgradeStageAction::kClassName);
    manager.registerAction<SendMaterialRequestAction>(SendMaterialRequestAction::kClassName);
}

void registerGardenPopups(ViewManager& manager)
{
    manager.registerPopupTypes<CompleteWonderPopUp, UpgradeBuildingPopUp, MaterialGiftPopup, LevelUpgradePopup>();
    BaseGridTileView::registry().add<MaterialTileView>(MaterialTileView::kClassName);
}

} // namespace tessaly
