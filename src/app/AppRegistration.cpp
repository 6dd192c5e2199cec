/*
 * Fills the action manager and the view manager by calling the registration function of each game
 * area in turn. Quest popups are registered separately because they need links into a live
 * session, which the other popups do without.
 */
#include "app/AppRegistration.h"

#include "app/AppDelegateRegistration.h"
#include "app/GameSession.h"
#include "garden/GardenRegistration.h"
#include "hog/HogRegistration.h"
#include "quests/QuestRegistration.h"
#include "server/modelInterface/ModelRegistration.h"
#include "shell/ShellRegistration.h"
#include "social/SocialRegistration.h"
#include "store/StoreRegistration.h"

namespace tessaly {

void registerAppActions(ActionManager& manager)
{
    registerModelActions(manager);
    registerApplicationActions(manager);
    registerSocialActions(manager);
    registerQuestActions(manager);
    registerStoreActions(manager);
    registerHogActions(manager);
    registerGardenActions(manager);
}

void registerAppPopups(ViewManager& manager)
{
    registerShellPopups(manager);
    registerStorePopups(manager);
    registerGardenPopups(manager);
    registerHogPopups(manager);
    registerSocialPopups(manager);
}

void registerSessionPopups(ViewManager& manager, GameSession& session)
{
    // The links are read from the session at this moment, so its quests and shell must already be
    // set up. Designated initializers must keep the order in which QuestPopupLinks declares its
    // fields.
    QuestSession& quests = session.quests();
    const QuestPopupLinks links { .quests = quests.questManager(),
        .hud = quests.questUIManager(),
        .host = quests.objects().popupHost,
        .main = session.shell().parts().mainViewController };
    registerQuestPopups(manager, links);
}

} // namespace tessaly
