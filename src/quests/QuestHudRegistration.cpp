#include "quests/QuestHudRegistration.h"

#include "quests/QuestReminderPopUp.h"
#include "shell/ViewManager.h"

namespace tessaly {

void registerQuestHudPopups(ViewManager& manager)
{
    manager.registerPopupClass(QuestReminderPopUp::kClassName, [] { return std::make_shared<QuestReminderPopUp>(); });
}

} // namespace tessaly
