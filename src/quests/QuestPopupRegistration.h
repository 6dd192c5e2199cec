#pragma once

namespace tessaly {

class ViewManager;

// The quest popups opened by class name: the reward, the blitz help and the help page.
void registerQuestPopups(ViewManager& manager);

} // namespace tessaly
