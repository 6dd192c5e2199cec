#pragma once

#include "quests/QuestPopupLinks.h"

namespace tessaly {

class ViewManager;

// The quest icons' popups under their class names (the reminder), each made with the links.
void registerQuestHudPopups(ViewManager& manager, const QuestPopupLinks& links);

} // namespace tessaly
