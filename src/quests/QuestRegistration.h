#pragma once

#include "quests/QuestPopupLinks.h"

namespace tessaly {

class ActionManager;
class RecordRegistry;
class ViewManager;

// Everything of the quests and the tutorial the game makes by name, registered here and nowhere
// else. The quest records under their class names.
void registerQuestRecords(RecordRegistry& registry);
// The quests' server calls, their interstitial texts and the tutorial's stage update.
void registerQuestActions(ActionManager& manager);
// The quest popups (the reward, the help page, the blitz help, the icons' reminder), each made with
// the links, and the tutorial's (the welcome, the garden name, the hint unlock).
void registerQuestPopups(ViewManager& manager, const QuestPopupLinks& links);

} // namespace tessaly
