/*
 * Turns the game's requests for messages into popups and brings their button clicks back to the
 * main screen. Connection errors, failed loading, service failures and forced restarts are shown
 * first and then, if automatic dismissal is on, cancelled from a later main-loop task. The forced
 * update and the skip-scene question get this object as a weak delegate, so it must be owned by a
 * shared_ptr for their clicks to arrive.
 */
#include "app/links/GamePopupPresenter.h"

#include "app/IMainScreen.h"
#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"

namespace tessaly {

void GamePopupPresenter::showServiceCallErrorPopUpWithErrorMessage(const std::string& message)
{
    ConsoleLog::warning("connection error: " + message);
    GenericPopUp::showServiceCallErrorPopUpWithErrorMessage(message);
    dismissFatalSoon();
}

void GamePopupPresenter::closeServiceCallErrorPopUp()
{
    ConsoleLog::info("the server answers again");
    GenericPopUp::closeServiceCallErrorPopUp();
}

void GamePopupPresenter::showForcedUpdatePopUp()
{
    GenericPopUp::showForcedUpdatePopUp(weak_from_this());
}

void GamePopupPresenter::showLoadingFailedPopUp()
{
    ConsoleLog::warning("loading failed");
    GenericPopUp::showLoadingFailedPopUp();
    dismissFatalSoon();
}

void GamePopupPresenter::showServiceCallFailurePopUp(
    const std::optional<std::string>& message, const std::optional<std::string>& title)
{
    ConsoleLog::warning("service failure: " + title.value_or("") + " " + message.value_or(""));
    GenericPopUp::showServiceCallFailurePopUp(message, title);
    dismissFatalSoon();
}

void GamePopupPresenter::showForceRestartPopup()
{
    GenericPopUp::showForceRestartPopup();
    dismissFatalSoon();
}

void GamePopupPresenter::showPopup(const std::string& className, PopupParent parent, const Value& data)
{
    // The skip-scene question is asked for as a generic popup with a panelName, but it needs this
    // object as delegate, so it takes its own route and the parent argument is ignored.
    if (className == GenericPopUp::kClassName && data.isKeyed()
        && data["panelName"] == Value(GenericPopUp::kSkipScenePopup)) {
        GenericPopUp::skipScenePopup(weak_from_this());
        return;
    }
    // Only the canned fatal messages end the process; a popup asked for by name never does.
    Value safeData = data;
    // Removed from a copy, since the caller's data is const; values without keys pass through
    // unchanged.
    if (safeData.isKeyed())
        safeData.remove(GenericPopUp::kFatalCauseKey);
    auto manager = ViewManager::sharedInstance();
    std::shared_ptr<View> mainView;
    if (parent == PopupParent::MainView) {
        if (auto screen = m_screen.lock(); screen && screen->isViewLoaded())
            mainView = screen->view();
    }
    // The popup layer is the parent unless the main view was asked for and is already loaded. The
    // shared pointer keeps that view alive during the call.
    manager->showPopup(className, mainView ? mainView.get() : manager->popupLayer().get(), safeData);
}

void GamePopupPresenter::onButtonClick(Control*, int buttonId, GenericPopUp& popup)
{
    const std::string panelName = popup.panelName();
    // The screen's handler may close the popup, so this reference keeps it alive until the checks
    // below are done.
    auto keep = popup.shared_from_this();
    if (auto screen = m_screen.lock())
        screen->onButtonClick(buttonId, panelName);
    // The skip-scene question closes on either answer; the forced update stays.
    if (panelName == GenericPopUp::kSkipScenePopup && buttonId != GenericPopUpDelegate::kMainButtonId)
        popup.close();
}

// Queued so that the popup is looked up after the current call; the task captures nothing and does
// not depend on this presenter still existing.
void GamePopupPresenter::dismissFatalSoon()
{
    if (!m_autoDismissFatal)
        return;
    RunLoop::main().performOnMain([] {
        // Looks up what is visible when the task runs: a popup already closed, or one without a
        // fatal cause, is left alone.
        auto recorded = ViewManager::sharedInstance()->isPopupVisible(GenericPopUp::kClassName);
        if (auto* popup = dynamic_cast<GenericPopUp*>(recorded); popup && popup->fatalCause())
            popup->cancelButtonClicked(nullptr);
    });
}

} // namespace tessaly
