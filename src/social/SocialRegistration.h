#pragma once

namespace tessaly {

class ActionManager;
class ModelManager;
class RecordRegistry;
class ViewManager;

// Everything of the social features the game makes by name, registered here and nowhere else:
// the actions, the popups and grid tiles, the records of the friends reply and the friend model.
void registerSocialActions(ActionManager& manager);
void registerSocialPopups(ViewManager& manager);
void registerSocialRecords(RecordRegistry& registry);
void registerSocialModels(ModelManager& manager);

} // namespace tessaly
