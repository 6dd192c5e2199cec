/*
 * Ties class names to the garden's types, so that records, actions, popups and tiles can be made
 * from a name. The functions work on the registry or manager they are handed and keep no state of
 * their own. They have to run before the first such name is looked up.
 */
#include "garden/GardenRegistration.h"

#include "amf/RecordRegistry.h"
#include "garden/hud/LevelUpgradePopup.h"
#include "garden/hud/MaterialGiftPopup.h"
#include "garden/hud/MaterialTileView.h"
#include "garden/hud/SetGardenInfoAction.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "garden/world/BuildUserGarden.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "garden/world/ISOLoadDecorationDataAction.h"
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
    // The key comes from the class itself, so the name is written in one place and cannot drift
    // from the registration.
    registry.add<MuseumConfigUpdateVO>(MuseumConfigUpdateVO::kClassName);
    registry.add<MuseumResultUpdateVO>(MuseumResultUpdateVO::kClassName);
    registry.add<UpgradeVO>(UpgradeVO::kClassName);
    registry.add<WonderStageVO>(WonderStageVO::kClassName);
}

void registerGardenActions(ActionManager& manager)
{
    // Only what others start by a name (the visits, the start-up's jobs, the garden's naming in the
    // quests); the garden's own calls start their classes.
    manager.registerAction<BuildUserGarden>(BuildUserGarden::kClassName);
    manager.registerAction<ISOLoadDecorationDataAction>(ISOLoadDecorationDataAction::kClassName);
    manager.registerAction<MuseumUpgradeDecoration>(MuseumUpgradeDecoration::kClassName);
    manager.registerAction<SetGardenInfoAction>(SetGardenInfoAction::kClassName);
}

void registerGardenPopups(ViewManager& manager)
{
    manager.registerPopupTypes<CompleteWonderPopUp, UpgradeBuildingPopUp, MaterialGiftPopup, LevelUpgradePopup>();
    // Goes into the registry that BaseGridTileView gives out, not into the manager passed in, so
    // the manager has no part in making this tile.
    BaseGridTileView::registry().add<MaterialTileView>(MaterialTileView::kClassName);
}

} // namespace tessaly
