#pragma once

namespace tessaly {

class ViewManager;

// The tutorial's popups by class name: the welcome, the garden name and the hint unlock.
void registerTutorialPopups(ViewManager& manager);

} // namespace tessaly
