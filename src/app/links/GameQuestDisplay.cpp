#include "app/links/GameQuestDisplay.h"

#include "AssetManager/ResourceLoadMediator.h"
#include "app/GameViewController.h"
#include "app/links/GardenWorld.h"
#include "garden/world/ModeManager.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "quests/QuestUIManager.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"

namespace tessaly {

QuestUIManager::Hooks GameQuestDisplay::questHudHooks()
{
    QuestUIManager::Hooks hooks;
    hooks.currentMode = [] { return GameQuestDisplay().currentMode(); };
    hooks.isBuildingDrawerVisible = [] { return HOGManager::sharedInstance()->isBuildingDrawerVisible(); };
    hooks.gardenOwnershipState = [] {
        auto friends = FriendModel::sharedInstance();
        return friends ? friends->gardenOwnershipState() : FriendModel::kOwnGarden;
    };
    hooks.streamImage = [](const std::string& url, std::weak_ptr<ResourceLoadImageDelegate> delegate) {
        World* world = GardenWorld::shared();
        ResourceLoadMediator* mediator = world ? world->getResourceLoadMediator() : nullptr;
        return mediator ? mediator->streamImage(url, std::move(delegate)) : nullptr;
    };
    return hooks;
}

int GameQuestDisplay::viewMode() const
{
    auto manager = ViewManager::sharedInstance();
    return manager ? manager->viewMode() : kGardenView;
}

int GameQuestDisplay::currentMode() const
{
    auto game = GameViewController::sharedInstance();
    ModeManager* modes = game ? game->modeManager() : nullptr;
    return modes ? modes->currentMode() : kNormalMode;
}

bool GameQuestDisplay::isBuildingDrawerVisible() const
{
    return HOGManager::sharedInstance()->isBuildingDrawerVisible();
}

bool GameQuestDisplay::isQueuedPopupPending() const
{
    auto manager = ViewManager::sharedInstance();
    return manager && (manager->activeQueuedPopup() || !manager->queuedPopups().empty());
}

void GameQuestDisplay::showEnergyPopupFromHogToISO()
{
    HOGManager::sharedInstance()->showEnergyPopupFromHogToISO();
}

} // namespace tessaly
