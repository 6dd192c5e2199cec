/*
 * Lets the tutorial steer and measure the running game. Flags, the gameplay loop and camera moves
 * go to the main screen, while the zoom and the placed buildings are read from the shared world,
 * looked up on each call and possibly absent. The two frame methods find the tutorial building by
 * its decoration name, once it stands in the world or while it is the mode manager's preview. The
 * screen is held by reference, so it must outlive this host.
 */
#include "app/links/GameTutorialHost.h"

#include "BITracker/TrackerWrapper.h"
#include "BITracker/VezBIHelper.h"
#include "app/IMainScreen.h"
#include "app/links/GardenWorld.h"
#include "garden/world/IEditGamePlay.h"
#include "garden/world/ModeManager.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/building/IBuildingGamePlayController.h"
#include "quests/IQuestStartup.h"
#include "quests/TutorialManager.h"
#include "server/vo/DecorationVO.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"

namespace tessaly {

namespace {
// The side of the box the tutorial building is shown in: the tap-to-finish's size.
constexpr double kTutorialBuildingSide = 90;
} // namespace

bool GameTutorialHost::isTutorialMode() const
{
    return m_screen.isTutorialMode();
}

void GameTutorialHost::setIsTutorialMode(bool on)
{
    m_screen.setIsTutorialMode(on);
}

void GameTutorialHost::startGameplayLoop()
{
    m_screen.startGameplayLoop();
}

void GameTutorialHost::setRefreashQuestLater(bool on)
{
    m_screen.setRefreashQuestLater(on);
}

void GameTutorialHost::panCamera(int dx, int dy)
{
    m_screen.panwithX(dx, dy);
}

void GameTutorialHost::setZoom(float zoom)
{
    m_screen.zoom(zoom);
}

float GameTutorialHost::zoom() const
{
    World* world = GardenWorld::shared();
    // Without a world the zoom reads as 1, which is unscaled.
    return world ? world->zoom() : 1.0f;
}

void GameTutorialHost::refreshTapToFinishPopovers()
{
    World* world = GardenWorld::shared();
    if (!world)
        return;
    // The camera is updated before the popovers are shown again, because they are placed from the
    // buildings' views.
    world->updateCamera();
    // Each shown popover goes over its building again, which the camera has moved.
    for (const auto& building : world->buildingControllers()) {
        // A building with no game play controller, or one without the edit interface, gives null
        // here and is skipped. Visibility is tested before the hide, so a popover that was not up
        // stays down.
        auto* play = dynamic_cast<IEditGamePlay*>(building->gamePlayController().get());
        if (!play || !play->isTapToFinishVisible())
            continue;
        play->hideTapToFinishPopUp();
        play->showTapToFinishPopUpinView(building->getView());
    }
}

std::optional<Rect> GameTutorialHost::tutorialBuildingFrame() const
{
    World* world = GardenWorld::shared();
    if (!world)
        return std::nullopt;
    for (const auto& building : world->buildingControllers()) {
        // Static data that is not a decoration fails the cast, and a missing name is ruled out
        // before it is compared. The first match in the world's order is the answer.
        const auto* definition = dynamic_cast<const DecorationVO*>(building->staticData().get());
        BuildingView* view = building->getView();
        if (!view || !definition || !definition->name || *definition->name != names::kTutorialBuilding)
            continue;
        // The popover anchor is the building's top on the screen; the statue stands below it.
        const double x = view->getPopoverAnchorX();
        const double y = view->getPopoverAnchorY();
        // The anchor's x is the middle of the box and its y the top edge: an anchor at (200, 150)
        // gives a box from (155, 150) to (245, 240).
        return Rect { x - kTutorialBuildingSide / 2, y, kTutorialBuildingSide, kTutorialBuildingSide };
    }
    return std::nullopt;
}

std::optional<Rect> GameTutorialHost::tutorialPreviewFrame() const
{
    auto modes = ModeManager::sharedInstance();
    // From here each lookup turns null when the one before it is missing, so the single test
    // further down covers the whole chain before anything is measured.
    BuildingController* preview = modes ? modes->fakeBuilding() : nullptr;
    const auto* definition = preview ? dynamic_cast<const DecorationVO*>(preview->staticData().get()) : nullptr;
    BuildingView* view = preview ? preview->getView() : nullptr;
    auto views = m_screen.viewManager();
    // The conditional makes a temporary, which the const reference keeps alive to the end of the
    // method.
    const auto& layer = views ? views->isoLayer() : nullptr;
    if (!view || !layer || !definition || !definition->name || *definition->name != names::kTutorialBuilding)
        return std::nullopt;
    // The picture hangs below the popover's anchor; before its art comes, the tap-to-finish's box.
    const double width = view->getDrawnWidth() > 0 ? view->getDrawnWidth() : kTutorialBuildingSide;
    // Width and height fall back separately: drawn 120 wide with no height yet, the box is 120 by
    // 90.
    const double height = view->getDrawnHeight() > 0 ? view->getDrawnHeight() : kTutorialBuildingSide;
    // Centred on the anchor as in tutorialBuildingFrame: a picture 120 wide anchored at x 300
    // starts at 240.
    const Rect box { view->getPopoverAnchorX() - width / 2, view->getPopoverAnchorY(), width, height };
    // Unlike the placed building's frame, this box goes through the iso layer's conversion, so
    // without that layer there is no frame even when the preview exists.
    return layer->convertRectTo(box, nullptr);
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
    // Without a helper the step goes unreported and the tutorial carries on.
    if (auto helper = VezBIHelper::create())
        helper->tutorialStep(step);
}

void GameTutorialHost::trackPageview(const std::string& name)
{
    TrackerWrapper::sharedInstance().trackPageview(name, false);
}

} // namespace tessaly
