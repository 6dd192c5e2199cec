#include "quests/QuestPopupRegistration.h"

#include "quests/BlitzGameHelpPopUp.h"
#include "quests/HelpView.h"
#include "quests/QuestRewardPopUp.h"
#include "shell/ViewManager.h"

namespace tessaly {

void registerQuestPopups(ViewManager& manager)
{
    manager.registerPopupClass(QuestRewardPopUp::kClassName, [] { return std::make_shared<QuestRewardPopUp>(); });
    manager.registerPopupClass(HelpView::kClassName, [] { return std::make_shared<HelpView>(); });
    manager.registerPopupClass(BlitzGameHelpPopUp::kClassName, [] { return std::make_shared<BlitzGameHelpPopUp>(); });
}

} // namespace tessaly
