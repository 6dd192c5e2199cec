/*
 * Forwards the building drawer's requests to the game's shared managers and keeps no state but a
 * weak reference to the main screen. Questions about the screen, zooming and sounds go through a
 * short-lived GameGardenBarsHost built from that reference, so the drawer and the garden bars get
 * the same answers when the screen or the world is gone.
 */
#include "app/links/GameBuildingDrawerHost.h"

#include "BITracker/TrackerWrapper.h"
#include "app/links/GameGardenBarsHost.h"
#include "app/links/GardenWorld.h"
#include "garden/hud/BuildingDrawerController.h"
#include "garden/world/IsoManager.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "quests/QuestUIManager.h"
#include "social/FriendModel.h"

namespace tessaly {

bool GameBuildingDrawerHost::isTutorialMode() const
{
    return GameGardenBarsHost(m_screen).isTutorialMode();
}

bool GameBuildingDrawerHost::iPad() const
{
    return GameGardenBarsHost(m_screen).iPad();
}

void GameBuildingDrawerHost::zoom(float scale)
{
    GameGardenBarsHost(m_screen).zoom(scale);
}

void GameBuildingDrawerHost::playSound(const std::string& sound)
{
    GameGardenBarsHost(m_screen).playSound(sound);
}

void GameBuildingDrawerHost::trackPageview(const std::string& page)
{
    TrackerWrapper::sharedInstance().trackPageview(page, false);
}

IBuildingDrawerHost::GridSize GameBuildingDrawerHost::gardenGridSize() const
{
    World* world = GardenWorld::shared();
    GridControllerManager* grid = world ? world->gridControllerManager() : nullptr;
    // Without a world or a grid controller the answer is a default-built GridSize, not the size of
    // a real grid.
    return grid ? GridSize { grid->width(), grid->height() } : GridSize {};
}

int GameBuildingDrawerHost::neighbourCount() const
{
    return FriendModel::sharedInstance()->neighbourCount();
}

void GameBuildingDrawerHost::buildUserGardenWith(const Value& data, const std::shared_ptr<DecorationVO>& expansion)
{
    IsoManager::sharedInstance()->buildUserGardenWith(data, expansion);
}

void GameBuildingDrawerHost::setTapMeBannerVisibility(bool visible)
{
    QuestUIManager::sharedInstance()->setTapMeBannerVisibility(visible);
}

void GameBuildingDrawerHost::releaseBuildingDrawer()
{
    HOGManager::sharedInstance()->releaseBuildingDrawer();
}

std::shared_ptr<BuildingDrawerController> GameBuildingDrawerHost::openBuildingDrawer() const
{
    // The cast gives null both when no drawer is held and when the held object is not a
    // BuildingDrawerController, so the result needs a check.
    return std::dynamic_pointer_cast<BuildingDrawerController>(HOGManager::sharedInstance()->buildingDrawer());
}

} // namespace tessaly
