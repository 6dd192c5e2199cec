#include "app/AppRegistration.h"

#include "app/AppDelegateRegistration.h"
#include "app/CompleteAllConstructionPopup.h"
#include "app/CompleteWonderPopUp.h"
#include "app/GenericPopUp.h"
#include "app/LoadInitialResources.h"
#include "app/NotEnoughGoldSilverPopUp.h"
#include "app/NotEnoughNeighborPopUp.h"
#include "app/SentToInventory.h"
#include "app/ViewManager.h"
#include "garden/hud/MaterialStartup.h"
#include "garden/world/GardenRegistration.h"
#include "hog/play/ScenePlayRegistration.h"
#include "hog/scene/HOGStartup.h"
#include "hog/scene/SceneRegistration.h"
#include "quests/QuestStartup.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ModelRegistration.h"
#include "social/SocialStartup.h"
#include "store/StoreStartup.h"

namespace tessaly {

void registerAppActions(ActionManager& manager)
{
    registerModelActions(manager);
    registerAppDelegateActions(manager);
    manager.registerAction<LoadInitialResources>(LoadInitialResources::kClassName);
    registerSocialActions(manager);
    registerQuestActions(manager);
    registerStoreActions(manager);
    registerMaterialActions(manager);
    registerHOGStartupActions(manager);
    registerSceneActions(manager);
    registerScenePlayActions(manager);
    // After the coordinator's stand-ins: the garden's decoration load replaces its one.
    registerGardenActions(manager);
}

void registerAppPopups(ViewManager& manager)
{
    manager.registerPopupClass(GenericPopUp::kClassName, [] { return std::make_shared<GenericPopUp>(); });
    manager.registerPopupClass(
        NotEnoughGoldSilverPopUp::kClassName, [] { return std::make_shared<NotEnoughGoldSilverPopUp>(); });
    manager.registerPopupClass(
        NotEnoughNeighborPopUp::kClassName, [] { return std::make_shared<NotEnoughNeighborPopUp>(); });
    manager.registerPopupClass(
        CompleteAllConstructionPopup::kClassName, [] { return std::make_shared<CompleteAllConstructionPopup>(); });
    manager.registerPopupClass(CompleteWonderPopUp::kClassName, [] { return std::make_shared<CompleteWonderPopUp>(); });
    manager.registerPopupClass(SentToInventory::kClassName, [] { return std::make_shared<SentToInventory>(); });
    registerScenePlayPopups(manager);
}

} // namespace tessaly
