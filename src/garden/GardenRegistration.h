#pragma once

namespace tessaly {

class ActionManager;
class RecordRegistry;
class ViewManager;

// Everything of the garden the game makes by name, registered here and nowhere else.
// The garden's layout records join the registry the gateway decodes with.
void registerGardenRecords(RecordRegistry& registry);
// The garden builder's and the materials' actions, under their class names.
void registerGardenActions(ActionManager& manager);
// The garden's popups (wonders, upgrades, materials) and the material grid tile.
void registerGardenPopups(ViewManager& manager);

} // namespace tessaly
