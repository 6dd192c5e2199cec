/*
 * Enters the scene's record, model and action classes in the registries the caller passes in, each
 * under a name string; the three functions share no state.
 */
#include "hog/scene/SceneRegistration.h"

#include "amf/RecordRegistry.h"
#include "hog/scene/HOGLoadSceneAssetAction.h"
#include "hog/scene/HOGLoadSceneDataAction.h"
#include "hog/scene/ItemVO.h"
#include "hog/scene/SceneItemsVO.h"
#include "hog/scene/SceneModel.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ModelManager.h"

namespace tessaly {

void registerSceneRecords(RecordRegistry& registry)
{
    registry.add<ItemVO>("ItemVO");
    registry.add<SceneItemsVO>("SceneItemsVO");
}

void registerSceneModels(ModelManager& manager)
{
    // Models and actions take their name from the class's kClassName, while the record names above
    // are literals to be kept in step by hand.
    manager.registerModel<SceneModel>(SceneModel::kClassName);
}

void registerSceneActions(ActionManager& manager)
{
    manager.registerAction<HOGLoadSceneDataAction>(HOGLoadSceneDataAction::kClassName);
    manager.registerAction<HOGLoadSceneAssetAction>(HOGLoadSceneAssetAction::kClassName);
}

} // namespace tessaly
