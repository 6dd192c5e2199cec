/*
 * Routes popup requests to the presenter given at construction. The forced restart has two paths:
 * a GamePopupPresenter shows its own popup, and otherwise an alert is raised whose dismissal comes
 * back to this object and ends the process.
 */
#include "app/AppDelegatePopups.h"

#include "app/links/GamePopupPresenter.h"
#include "foundation/ConsoleLog.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Backend/ProcessExit.h"

namespace tessaly {

AppDelegatePopups::AppDelegatePopups(std::shared_ptr<IPopupPresenter> presenter, std::function<int()> viewMode)
    : m_presenter(std::move(presenter))
    , m_viewMode(std::move(viewMode))
{
}

int AppDelegatePopups::viewMode() const
{
    // An empty function is allowed and stands for the garden view.
    return m_viewMode ? m_viewMode() : kViewModeGarden;
}

void AppDelegatePopups::showPopup(const std::string& className, const Value& data)
{
    if (!m_presenter) {
        ConsoleLog::info("No popup presenter for " + className);
        return;
    }
    m_presenter->showPopup(className, PopupParent::MainView, data);
}

void AppDelegatePopups::showForceRestartPopup()
{
    // The game's own generic popup when the game's presenter is in place.
    if (auto game = std::dynamic_pointer_cast<GamePopupPresenter>(m_presenter)) {
        game->showForceRestartPopup();
        return;
    }
    // The alert gets only a weak reference, so this object must be owned by a shared_ptr that
    // outlives the alert, or the dismissal cannot reach it.
    auto alert = AlertView::create(kForceRestartTitle, kForceRestartMessage, weak_from_this(), kForceRestartButton);
    alert->show();
}

void AppDelegatePopups::alertViewDidDismissWithButtonIndex(AlertView&, int)
{
    // Closing and cancelling both end the process, never with status 0.
    ProcessExit::end(FatalCause::ForcedRestart);
}

} // namespace tessaly
