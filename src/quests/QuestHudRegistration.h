#pragma once

namespace tessaly {

class ViewManager;

// The quest icons' popups under their class names (the reminder).
void registerQuestHudPopups(ViewManager& manager);

} // namespace tessaly
