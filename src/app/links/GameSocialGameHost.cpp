/*
 * Routes the commands of visits and challenges to the scene coordinator, the garden's startup, its
 * bars and the quest HUD, each fetched at the call. Only the garden picture needs the main screen,
 * which is held weakly. The back button closes the loop: the bar is given a small shared delegate
 * that returns its events to the social manager.
 */
#include "app/links/GameSocialGameHost.h"

#include "app/IMainScreen.h"
#include "app/links/GardenBars.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOBottomHudDelegate.h"
#include "garden/hud/ISOTopHudController.h"
#include "garden/world/IGardenStartup.h"
#include "hog/scene/HOGManager.h"
#include "quests/QuestUIManager.h"
#include "server/Logger/TraceLog.h"
#include "social/SocialManager.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// The bottom bar's back button answered by the social manager of the moment.
class SocialBackButtonDelegate : public ISOBottomHudDelegate {
public:
    void handleEvents(Control* sender) override { SocialManager::sharedInstance()->handleEvents(sender); }
};

std::shared_ptr<ISOBottomHudDelegate> backButtonDelegate()
{
    // One delegate serves the whole run, made on first use. It has no state to carry from one
    // visit to the next, and the static keeps it alive however the bar holds it.
    static auto delegate = std::make_shared<SocialBackButtonDelegate>();
    return delegate;
}

} // namespace

void GameSocialGameHost::hideHOGScene()
{
    HOGManager::sharedInstance()->hideHOGScene();
}

void GameSocialGameHost::startHOGScene(const Value& scene)
{
    HOGManager::sharedInstance()->startHOGScene(scene);
}

void GameSocialGameHost::startHOGBlitzScene(const Value& scene)
{
    HOGManager::sharedInstance()->startHOGBlitzScene(scene);
}

void GameSocialGameHost::startSelectPanel()
{
    HOGManager::sharedInstance()->startSelectPanel(std::nullopt);
}

void GameSocialGameHost::closeBuildMenu()
{
    HOGManager::sharedInstance()->closeBuildMenu();
}

void GameSocialGameHost::cacheGardenImageIfNeeded()
{
    auto screen = m_screen.lock();
    // A picture already cached is kept, so a second visit does not ask for another.
    if (!screen || screen->cachedGardenImage())
        return;
    // Only the outcome is looked at: this class does not keep the picture, and a failure is logged
    // without stopping the caller.
    if (auto picture = screen->getGardenImage(); !picture)
        TRACE_LINE(kTraceWarn, "no picture of the own garden before the visit: {}", picture.error());
}

void GameSocialGameHost::showUserBuilding()
{
    IGardenStartup::sharedInstance()->showUserBuilding();
}

void GameSocialGameHost::showBottomHud()
{
    GardenBars::showBottomHud();
}

void GameSocialGameHost::showBackButton()
{
    ISOBottomHudController::getSharedInstance()->showBackButton(backButtonDelegate());
}

void GameSocialGameHost::setGardenNamePartsVisible(bool visible)
{
    auto top = ISOTopHudController::sharedInstance();
    // The parts have different widget types, so each is cast to View to share one loop, and a null
    // part is skipped. The sense turns round on the way: visible true becomes setHidden(false).
    for (View* part : { static_cast<View*>(top->ribbonView.get()), static_cast<View*>(top->displayName.get()),
             static_cast<View*>(top->gardenNameButton.get()) })
        if (part)
            part->setHidden(!visible);
}

void GameSocialGameHost::setQuestIconsVisible(bool visible)
{
    QuestUIManager::sharedInstance()->setQuestIconsVisibility(visible);
}

void GameSocialGameHost::updateReputationGain()
{
    GardenBars::updateReputationGainWithAddedValue();
}

} // namespace tessaly
