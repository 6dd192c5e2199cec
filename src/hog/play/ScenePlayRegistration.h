#pragma once

namespace tessaly {

class ActionManager;
class RecordRegistry;
class ViewManager;

// The scene play's calls, records and panels, registered by the application at start.
void registerScenePlayActions(ActionManager& manager);
void registerScenePlayRecords(RecordRegistry& registry);
void registerScenePlayPopups(ViewManager& manager);
// The result panel, scene selection and the unlock popups (also called by registerScenePlayPopups).
void registerSceneSelectPopups(ViewManager& manager);

} // namespace tessaly
