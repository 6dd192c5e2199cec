#pragma once

namespace tessaly {

class ActionManager;
class ModelManager;
class RecordRegistry;
class ViewManager;

// Everything of the hidden-object game the game makes by name, registered here and nowhere else:
// the scene's records (ItemVO, SceneItemsVO) and model ("SceneModel"), the scene play's records,
// the scene's and the play's actions, and their popups and panels.
void registerSceneRecords(RecordRegistry& registry);
void registerSceneModels(ModelManager& manager);
void registerScenePlayRecords(RecordRegistry& registry);
void registerHogActions(ActionManager& manager);
void registerHogPopups(ViewManager& manager);

} // namespace tessaly
