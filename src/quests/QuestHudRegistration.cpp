/*
 * Registers the factory of the quest reminder popup; the lambda holds its own copy of the links
 * object.
 */
#include "quests/QuestHudRegistration.h"

#include "quests/QuestReminderPopUp.h"
#include "shell/ViewManager.h"

namespace tessaly {

void registerQuestHudPopups(ViewManager& manager, const QuestPopupLinks& links)
{
    manager.registerPopupClass(
        QuestReminderPopUp::kClassName, [links] { return std::make_shared<QuestReminderPopUp>(links); });
}

} // namespace tessaly
