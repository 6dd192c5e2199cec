/*
 * Answers the quest code's questions about the garden by asking the screen, its managers and the
 * scene coordinator at each call, with nothing cached. The screen is held weakly and locked per
 * call, so once it is gone the answers fall back to the garden view, the normal mode and no popup
 * pending. The hooks pack such answers as callables for the quest HUD.
 */
#include "app/links/GameQuestDisplay.h"

#include "AssetManager/ResourceLoadMediator.h"
#include "app/IMainScreen.h"
#include "app/links/GardenWorld.h"
#include "garden/world/ModeManager.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "quests/QuestUIManager.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"

namespace tessaly {

QuestUIManager::Hooks GameQuestDisplay::questHudHooks(std::weak_ptr<IMainScreen> screen)
{
    QuestUIManager::Hooks hooks;
    // The hook copies the weak pointer and makes a display per call, so it does not keep the
    // screen alive and shares currentMode's fallback.
    hooks.currentMode = [screen] { return GameQuestDisplay(screen).currentMode(); };
    hooks.isBuildingDrawerVisible = [] { return HOGManager::sharedInstance()->isBuildingDrawerVisible(); };
    hooks.gardenOwnershipState = [] {
        // Without a friend model the garden counts as the player's own.
        auto friends = FriendModel::sharedInstance();
        return friends ? friends->gardenOwnershipState() : FriendModel::kOwnGarden;
    };
    hooks.streamImage = [](const std::string& url, std::weak_ptr<ResourceLoadImageDelegate> delegate) {
        // Looked up on each request, so hooks made before the world exists work once it does;
        // until then the result is null and the delegate is not passed on.
        World* world = GardenWorld::shared();
        ResourceLoadMediator* mediator = world ? world->getResourceLoadMediator() : nullptr;
        return mediator ? mediator->streamImage(url, std::move(delegate)) : nullptr;
    };
    return hooks;
}

int GameQuestDisplay::viewMode() const
{
    auto screen = m_screen.lock();
    auto manager = screen ? screen->viewManager() : nullptr;
    return manager ? manager->viewMode() : kGardenView;
}

int GameQuestDisplay::currentMode() const
{
    auto screen = m_screen.lock();
    ModeManager* modes = screen ? screen->modeManager() : nullptr;
    return modes ? modes->currentMode() : kNormalMode;
}

bool GameQuestDisplay::isBuildingDrawerVisible() const
{
    return HOGManager::sharedInstance()->isBuildingDrawerVisible();
}

bool GameQuestDisplay::isQueuedPopupPending() const
{
    auto screen = m_screen.lock();
    auto manager = screen ? screen->viewManager() : nullptr;
    // Both the active queued popup and the waiting ones count: one active over an empty queue
    // still gives true.
    return manager && (manager->activeQueuedPopup() || !manager->queuedPopups().empty());
}

void GameQuestDisplay::showEnergyPopupFromHogToISO()
{
    HOGManager::sharedInstance()->showEnergyPopupFromHogToISO();
}

} // namespace tessaly
