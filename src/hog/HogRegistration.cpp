/*
 * Ties the hidden-object game's classes to the registries that create them, with one function for
 * each kind: scene records, models, play records, actions and popups. Each function only adds to
 * the registry it is handed and keeps no state, so none depends on another having run. What
 * matters is that they run before the first lookup of a class they add.
 */
#include "hog/HogRegistration.h"

#include "amf/RecordRegistry.h"
#include "hog/play/ChallengePopUp.h"
#include "hog/play/FinalScorePanelBlitz.h"
#include "hog/play/FinalScorePanelController.h"
#include "hog/play/HintJamPopup.h"
#include "hog/play/HintJamVO.h"
#include "hog/play/LockPremiumScenePopUp.h"
#include "hog/play/LockScenePopUp.h"
#include "hog/play/MissionScoreVO.h"
#include "hog/play/NewScenePopUp.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/play/SceneSelectPanel.h"
#include "hog/play/TakeItEasyPopup.h"
#include "hog/scene/CompleteAllConstructionPopup.h"
#include "hog/scene/HOGLoadSceneAssetAction.h"
#include "hog/scene/HOGLoadSceneDataAction.h"
#include "hog/scene/ItemVO.h"
#include "hog/scene/SceneItemsVO.h"
#include "hog/scene/SceneModel.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ModelManager.h"
#include "shell/ViewManager.h"

namespace tessaly {

void registerSceneRecords(RecordRegistry& registry)
{
    // The literal is the lookup key, so renaming the C++ class must leave this string alone.
    registry.add<ItemVO>("ItemVO");
    registry.add<SceneItemsVO>("SceneItemsVO");
}

void registerSceneModels(ModelManager& manager)
{
    manager.registerModel<SceneModel>(SceneModel::kClassName);
}

void registerScenePlayRecords(RecordRegistry& registry)
{
    registry.add<MissionScoreVO>("MissionScoreVO");
    registry.add<ProgressStatusVO>(ProgressStatusVO::kClassName);
    registry.add<HintJamVO>(HintJamVO::kClassName);
}

void registerHogActions(ActionManager& manager)
{
    // The scene's loads, handed the scene's record as the selection reads it from the server; the
    // play's other calls start their classes.
    manager.registerAction<HOGLoadSceneDataAction>(HOGLoadSceneDataAction::kClassName);
    manager.registerAction<HOGLoadSceneAssetAction>(HOGLoadSceneAssetAction::kClassName);
}

void registerHogPopups(ViewManager& manager)
{
    // Only types are passed, no names. BlitzGameStartPopUp is absent because BlitzHOGGameplay
    // constructs it directly and adds its view to the layer itself.
    manager.registerPopupTypes<TakeItEasyPopup, FinalScorePanelBlitz, HintJamPopup, FinalScorePanelController,
        ChallengePopUp, SceneSelectPanel, LockScenePopUp, LockPremiumScenePopUp, NewScenePopUp,
        CompleteAllConstructionPopup>();
}

} // namespace tessaly
