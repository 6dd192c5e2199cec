/*
 * Ties names to factories for three managers: record classes for decoding, server calls for the
 * action manager and popups for the view manager. The five server calls share one class,
 * QuestCallAction, and differ in the command, the list of names and the flag they are built with.
 * Popup factories that need the session capture the links, whose pointers are weak, so registering
 * them keeps no session object alive.
 */
#include "quests/QuestRegistration.h"

#include "amf/RecordRegistry.h"
#include "quests/ActionVO.h"
#include "quests/BlitzGameHelpPopUp.h"
#include "quests/GardenNamePopup.h"
#include "quests/HelpView.h"
#include "quests/QuestCallAction.h"
#include "quests/QuestManager.h"
#include "quests/QuestProgressVO.h"
#include "quests/QuestReminderPopUp.h"
#include "quests/QuestRewardPopUp.h"
#include "quests/QuestRewardVO.h"
#include "quests/QuestVO.h"
#include "quests/UnlockHintPopup.h"
#include "quests/UpdateTutorialStageAction.h"
#include "quests/WelcomePopUp.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/ViewManager.h"

namespace tessaly {

void registerQuestRecords(RecordRegistry& registry)
{
    // The string, not the C++ type, is the key here, so a renamed class must keep its string.
    registry.add<QuestVO>("QuestVO");
    registry.add<ActionVO>("ActionVO");
    registry.add<QuestRewardVO>("QuestRewardVO");
    registry.add<QuestProgressVO>("QuestProgressVO");
}

void registerQuestActions(ActionManager& manager)
{
    using C = QuestCallAction;
    // The lambda makes a new action object at each call, so two requests never share one.
    manager.registerAction(QuestManager::kGetAllAvailableQuestsAction,
        [] { return std::make_shared<C>(C::kGetAllAvailableQuestsCommand, std::vector<std::string> {}, true); });
    manager.registerAction(QuestManager::kCollectAction,
        [] { return std::make_shared<C>(C::kCollectCommand, std::vector<std::string> { "questId" }, false); });
    manager.registerAction(QuestManager::kCheatV2Action,
        [] { return std::make_shared<C>(C::kCheatV2Command, std::vector<std::string> { "questName" }, false); });
    manager.registerAction(QuestManager::kCheatAction, [] {
        return std::make_shared<C>(C::kCheatCommand, std::vector<std::string> { "questName", "solo" }, false);
    });
    manager.registerAction(QuestManager::kMockAction, [] {
        return std::make_shared<C>(C::kMockCommand, std::vector<std::string> { "questName", "status" }, true);
    });
    manager.registerAction<UpdateTutorialStageAction>(UpdateTutorialStageAction::kClassName);
}

void registerQuestPopups(ViewManager& manager, const QuestPopupLinks& links)
{
    // The tutorial's welcome, the garden name and the hint unlock, and the help page.
    manager.registerPopupTypes<HelpView, WelcomePopUp, GardenNamePopup, UnlockHintPopup>();
    // These three are made with the quest links.
    manager.registerPopupClass(
        QuestRewardPopUp::kClassName, [links] { return std::make_shared<QuestRewardPopUp>(links); });
    // Takes the host alone instead of all the links. It is still a weak pointer, so the popup has
    // to lock it before use.
    manager.registerPopupClass(
        BlitzGameHelpPopUp::kClassName, [links] { return std::make_shared<BlitzGameHelpPopUp>(links.host); });
    manager.registerPopupClass(
        QuestReminderPopUp::kClassName, [links] { return std::make_shared<QuestReminderPopUp>(links); });
}

} // namespace tessaly
