#pragma once

#include "quests/QuestPopupLinks.h"

namespace tessaly {

class ViewManager;

// The quest popups opened by class name: the reward, the blitz help and the help page, each made
// with the links.
void registerQuestPopups(ViewManager& manager, const QuestPopupLinks& links);

} // namespace tessaly
