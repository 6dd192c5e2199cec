#pragma once

namespace tessaly {

class ViewManager;

// The shell's popups the game opens by class name (the generic message box, the currency shortage
// and the sent-to-inventory notice), registered here and nowhere else.
void registerShellPopups(ViewManager& manager);

} // namespace tessaly
