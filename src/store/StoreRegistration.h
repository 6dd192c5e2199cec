#pragma once

namespace tessaly {

class ActionManager;
class RecordRegistry;
class ViewManager;

// Everything of the store the game makes by name, registered here and nowhere else.
// The store's records the gateway decodes from typed objects.
void registerStoreRecords(RecordRegistry& registry);
// The store's actions: the newspaper, the A/B values, the purchase credit, energy cans, the other
// games' offers and the daily bonus.
void registerStoreActions(ActionManager& manager);
// The store's popups: the energy and store panels, the other games, sharing, the newspaper, the
// new level, and the time-crystal and chapter offers' popups. The offer page the scene selection
// makes for a chapter on sale is AdChapterView::make, installed by the game.
void registerStorePopups(ViewManager& manager);

} // namespace tessaly
