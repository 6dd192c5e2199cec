/*
 * Forwards the models' requests to the screen parts that exist at that moment. Popup calls go
 * through the main screen's view manager, reached by a weak pointer locked on each call, so once
 * the screen is gone they do nothing and the questions answer false. The bars, the newspaper and
 * the rating prompt have their own shared access and do not depend on the screen.
 */
#include "app/links/GameScreens.h"

#include "app/IMainScreen.h"
#include "app/links/GardenBars.h"
#include "server/Logger/TraceLog.h"
#include "services/AppRatingPrompt.h"
#include "shell/ViewManager.h"
#include "store/DailyBonusController.h"
#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"

namespace tessaly {

bool GameScreens::isTutorialMode() const
{
    auto screen = m_screen.lock();
    return screen && screen->isTutorialMode();
}

std::shared_ptr<ViewManager> GameScreens::viewManager() const
{
    // The lock on the screen ends on return; the shared pointer handed back keeps the view manager
    // alive through the caller's use.
    auto screen = m_screen.lock();
    return screen ? screen->viewManager() : nullptr;
}

void GameScreens::addQueuedPopup(const std::string& className, const Value& data)
{
    if (auto views = viewManager())
        views->addQueuedPopup(className, data);
}

void GameScreens::showPopupInOnlyHogMode(const std::string& className, const Value& data)
{
    if (auto views = viewManager())
        views->showPopupInOnlyHogMode(className, data);
}

bool GameScreens::isPopupVisible(const std::string& className) const
{
    auto views = viewManager();
    // The view manager answers with the popup itself; only its presence matters here.
    return views && views->isPopupVisible(className) != nullptr;
}

void GameScreens::updateISOTopHud()
{
    GardenBars::updateISOTopHud();
}

void GameScreens::updateReputation()
{
    GardenBars::updateReputation();
}

void GameScreens::dailyBonusInit()
{
    // Only the open newspaper: a closed one has left the manager.
    auto manager = NewsPaperManager::sharedInstanceIfMade();
    auto newsPaper = manager ? manager->newsPaper() : nullptr;
    // An open newspaper may have no daily bonus controller; then nothing is started.
    if (newsPaper && newsPaper->dailyBonusController)
        newsPaper->dailyBonusController->dailyBonusInit();
}

void GameScreens::userDidSignificantEvent()
{
    AppRatingPrompt::sharedPrompt()->userDidSignificantEvent(true);
}

} // namespace tessaly
