#pragma once

namespace tessaly {

class ActionManager;
class ModelManager;
class RecordRegistry;

// The hidden-object scene's records (ItemVO, SceneItemsVO), its model ("SceneModel") and its load
// actions, registered by the application at start.
void registerSceneRecords(RecordRegistry& registry);
void registerSceneModels(ModelManager& manager);
void registerSceneActions(ActionManager& manager);

} // namespace tessaly
