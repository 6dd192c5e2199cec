#include "app/AppRegistration.h"

#include "app/AppDelegateRegistration.h"
#include "app/GameSession.h"
#include "app/startup/LoadInitialResources.h"
#include "garden/hud/LevelUpgradePopup.h"
#include "garden/hud/MaterialActions.h"
#include "garden/hud/MaterialGiftPopup.h"
#include "garden/hud/MaterialManager.h"
#include "garden/hud/MaterialTileView.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "garden/hud/UpgradeRequirementTile.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "garden/world/GardenRegistration.h"
#include "hog/play/HOGSceneSelectTile.h"
#include "hog/play/ScenePlayRegistration.h"
#include "hog/scene/CompleteAllConstructionPopup.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HOGStartup.h"
#include "hog/scene/SceneRegistration.h"
#include "quests/QuestHudRegistration.h"
#include "quests/QuestManager.h"
#include "quests/QuestPopupRegistration.h"
#include "quests/TutorialManager.h"
#include "quests/TutorialPopupRegistration.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ModelRegistration.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "shell/popups/NotEnoughNeighborPopUp.h"
#include "shell/popups/SentToInventory.h"
#include "social/GiftSentPopup.h"
#include "social/GiftTileView.h"
#include "social/NeighborTileView.h"
#include "social/SocialPostPreviewPopup.h"
#include "social/SocialStartup.h"
#include "store/OfferRegistration.h"
#include "store/StoreStartup.h"

namespace tessaly {

void registerAppActions(ActionManager& manager)
{
    registerModelActions(manager);
    registerAppDelegateActions(manager);
    manager.registerAction<LoadInitialResources>(LoadInitialResources::kClassName);
    registerSocialActions(manager);
    registerQuestActions(manager);
    registerTutorialActions(manager);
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
    registerStorePopups(manager);
    registerOfferPopups(manager);
    manager.registerPopupClass(
        NotEnoughGoldSilverPopUp::kClassName, [] { return std::make_shared<NotEnoughGoldSilverPopUp>(); });
    manager.registerPopupClass(
        NotEnoughNeighborPopUp::kClassName, [] { return std::make_shared<NotEnoughNeighborPopUp>(); });
    manager.registerPopupClass(
        CompleteAllConstructionPopup::kClassName, [] { return std::make_shared<CompleteAllConstructionPopup>(); });
    manager.registerPopupClass(CompleteWonderPopUp::kClassName, [] { return std::make_shared<CompleteWonderPopUp>(); });
    manager.registerPopupClass(SentToInventory::kClassName, [] { return std::make_shared<SentToInventory>(); });
    manager.registerPopupClass(
        UpgradeBuildingPopUp::kClassName, [] { return std::make_shared<UpgradeBuildingPopUp>(); });
    manager.registerPopupClass(MaterialGiftPopup::kClassName, [] { return std::make_shared<MaterialGiftPopup>(); });
    manager.registerPopupClass(LevelUpgradePopup::kClassName, [] { return std::make_shared<LevelUpgradePopup>(); });
    manager.registerPopupClass(GiftSentPopup::kClassName, [] { return std::make_shared<GiftSentPopup>(); });
    manager.registerPopupClass(
        SocialPostPreviewPopup::kClassName, [] { return std::make_shared<SocialPostPreviewPopup>(); });
    BaseGridTileView::registry().add<MaterialTileView>(MaterialTileView::kClassName);
    BaseGridTileView::registry().add<NeighborTileView>(NeighborTileView::kClassName);
    BaseGridTileView::registry().add<GiftTileView>(GiftTileView::kClassName);
    registerScenePlayPopups(manager);
    registerSocialPopups(manager);
    // The tutorial's welcome, the garden name and the hint unlock.
    registerTutorialPopups(manager);
}

void registerSessionPopups(ViewManager& manager, GameSession& session)
{
    QuestSession& quests = session.quests();
    const QuestPopupLinks links { .quests = quests.questManager(),
        .hud = quests.questUIManager(),
        .host = quests.objects().popupHost,
        .main = session.shell().parts().mainViewController };
    registerQuestPopups(manager, links);
    registerQuestHudPopups(manager, links);
}

} // namespace tessaly
