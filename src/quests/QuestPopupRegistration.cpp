/*
 * Gives the view manager a factory for each of three popups, so that opening one by its class name
 * builds a new object; the reward popup's factory copies all the links, the blitz help's too.
 */
#include "quests/QuestPopupRegistration.h"

#include "quests/BlitzGameHelpPopUp.h"
#include "quests/HelpView.h"
#include "quests/QuestRewardPopUp.h"
#include "shell/ViewManager.h"

namespace tessaly {

void registerQuestPopups(ViewManager& manager, const QuestPopupLinks& links)
{
    manager.registerPopupClass(
        QuestRewardPopUp::kClassName, [links] { return std::make_shared<QuestRewardPopUp>(links); });
    manager.registerPopupClass(HelpView::kClassName, [] { return std::make_shared<HelpView>(); });
    manager.registerPopupClass(
        BlitzGameHelpPopUp::kClassName, [links] { return std::make_shared<BlitzGameHelpPopUp>(links.host); });
}

} // namespace tessaly
