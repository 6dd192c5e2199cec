#include "app/links/GameTutorialHost.h"

#include "BITracker/TrackerWrapper.h"
#include "BITracker/VezBIHelper.h"
#include "app/GameViewController.h"
#include "app/links/GardenWorld.h"
#include "garden/world/IEditGamePlay.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/IBuildingGamePlayController.h"
#include "quests/IQuestStartup.h"

namespace tessaly {

bool GameTutorialHost::isTutorialMode() const
{
    return m_controller.isTutorialMode();
}

void GameTutorialHost::setIsTutorialMode(bool on)
{
    m_controller.setIsTutorialMode(on);
}

void GameTutorialHost::startGameplayLoop()
{
    m_controller.startGameplayLoop();
}

void GameTutorialHost::setRefreashQuestLater(bool on)
{
    m_controller.setRefreashQuestLater(on);
}

void GameTutorialHost::panCamera(int dx, int dy)
{
    m_controller.panwithX(dx, dy);
}

void GameTutorialHost::setZoom(float zoom)
{
    m_controller.zoom(zoom);
}

float GameTutorialHost::zoom() const
{
    World* world = GardenWorld::shared();
    return world ? world->zoom() : 1.0f;
}

void GameTutorialHost::refreshTapToFinishPopovers()
{
    World* world = GardenWorld::shared();
    if (!world)
        return;
    world->updateCamera();
    // Each shown popover goes over its building again, which the camera has moved.
    for (const auto& building : world->buildingControllers()) {
        auto* play = dynamic_cast<IEditGamePlay*>(building->gamePlayController().get());
        if (!play || !play->isTapToFinishVisible())
            continue;
        play->hideTapToFinishPopUp();
        play->showTapToFinishPopUpinView(building->getView());
    }
}

void GameTutorialHost::refreashQuests()
{
    IQuestStartup::sharedInstance()->refreashQuests();
}

void GameTutorialHost::hideHOGScene()
{
    HOGManager::sharedInstance()->hideHOGScene();
}

void GameTutorialHost::reportTutorialStep(int step)
{
    if (auto helper = VezBIHelper::create())
        helper->tutorialStep(step);
}

void GameTutorialHost::trackPageview(const std::string& name)
{
    TrackerWrapper::sharedInstance().trackPageview(name, false);
}

} // namespace tessaly
