#pragma once

namespace tessaly {

class ViewManager;

// The time-crystal popups and the chapter offers' popup by class name. The offer page the scene
// selection makes for a chapter on sale is AdChapterView::make, installed by the game.
void registerOfferPopups(ViewManager& manager);

} // namespace tessaly
